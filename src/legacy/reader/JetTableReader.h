#pragma once

#include "legacy/JetTables.h"

#include <QByteArray>

namespace vanteo {

class JetFrameWriter;

// Reads whole tables of a Jet 4 file with libmdb and hands each table and row to writer as it is
// read. A table or column that is missing, a column of another type or of no layout at all, and
// a row that cannot be read all fail: nothing is converted from a file that is not read
// completely. Deleted rows are skipped and moved rows are followed. error gets words for the
// operator.
//
// Built into vanteo-jet-reader only: libmdb trusts the file it parses, so it never runs inside
// the program itself.
bool ReadJetFile(const QByteArray &nativePath, const QList<JetTableLayout> &layouts, JetFrameWriter &writer,
                 QString *error);

} // namespace vanteo
