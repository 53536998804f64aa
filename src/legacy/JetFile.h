#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vanteo {

// What the first page of a file says about it as an Access (Jet) database. Only the bytes count,
// never the name: the old program's registers and ours both end in "mdb".
class JetFile
{
public:
    enum class Version {
        NotJet, // no Jet signature at all, e.g. one of our own registers
        Jet3,   // Access 97
        Jet4,   // Access 2000-2003, the old program's format
        Ace,    // Access 2007 and later (accdb)
        Unknown // the Jet signature with a version byte we do not know, or too short to tell
    };

    static constexpr int PageSize = 4096;

    // Reads the header of the file at path. A file that cannot be read is NotJet with
    // readable() false.
    static JetFile inspect(const QString &path);
    // Judges header bytes (the first page, or as much of it as there is) and the file's size.
    static JetFile fromHeader(QByteArrayView header, qint64 fileSize);

    bool readable() const { return m_readable; }
    Version version() const { return m_version; }
    // Any file with the Jet or ACE signature, including versions we cannot convert, so that the
    // operator hears why instead of seeing an empty account list.
    bool isJet() const { return m_version != Version::NotJet; }
    bool hasPassword() const { return m_hasPassword; }
    bool isEncrypted() const { return m_encrypted; }

    // Why this file cannot be converted, as far as the header and the size show, in words for the
    // operator; empty when nothing speaks against reading it.
    QString problem() const;

private:
    bool m_readable = false;
    Version m_version = Version::NotJet;
    qint64 m_size = 0;
    bool m_headerComplete = false;
    bool m_headerPlausible = false;
    bool m_hasPassword = false;
    bool m_encrypted = false;
};

// Text of a Jet 4 text column as stored: UTF-16LE, or the engine's compressed form (FF FE, then
// runs of one-byte Latin-1 characters and of UTF-16LE characters, each 00 byte switching between
// them). An empty value stays empty but not null. ok is false for bytes no writer would produce.
QString DecodeJet4Text(QByteArrayView bytes, bool *ok = nullptr);

} // namespace vanteo
