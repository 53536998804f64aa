#pragma once

namespace vanteo {

// Registers, ledgers and settings hold trainees' identity numbers, addresses and fees, so every
// file and folder a program of ours makes is its user's alone: files 0600, folders 0700. A file
// that is replaced keeps the modes it had (PartialFile::replace). Called first thing in main().
void MakeNewFilesPrivate();

} // namespace vanteo
