#pragma once

#include <QString>

namespace vanteo {

// Where the program's parts sit. Built, or unpacked into a folder of its own, everything is in
// the program's own directory. Installed, the program is in <prefix>/bin, a place for programs
// only, its helper programs are in <prefix>/libexec/vanteo and its modules (data/FeatureModule)
// in <prefix>/lib/vanteo/modules.

// True when the program runs from an installed bin directory.
bool ProgramIsInstalled();
// The path of the helper program name, for the layout the program runs in; the environment
// variable environmentName, when set, names another program in its place (tests use that).
QString HelperProgram(const QString &name, const char *environmentName);
// The directory of the program's modules, for the layout the program runs in; the environment
// variable VANTEO_MODULE_DIR, when set, names another (tests use that).
QString ModuleDirectory();

} // namespace vanteo
