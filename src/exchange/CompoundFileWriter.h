#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace vanteo {

// Writes a Compound File (the OLE2 container of Excel 97-2003 workbooks) holding one stream,
// straight to a device: the stream's size is given up front, so the header and the sector
// layout are known before the first byte and the stream's bytes can follow as they are made.
// Layout: header, the stream's sectors, one directory sector, the FAT sectors, then the
// DIFAT sectors needed when there are more FAT sectors than the header can list.
class CompoundFileWriter
{
public:
    // Streams of up to 2 GiB, the limit of version 3 files (512-byte sectors).
    static constexpr quint64 MaxStreamSize = 0x7FFFFFFFu;

    CompoundFileWriter(QIODevice &out, const QString &streamName, quint64 streamSize);

    // Writes the header. False when the device refuses or the stream is too large.
    bool begin();
    // Appends bytes of the stream; all calls together must give exactly streamSize bytes.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &data) { return write(data.constData(), data.size()); }
    // Pads the stream and writes the directory and the allocation tables.
    bool finish();

    QString errorString() const { return m_error; }

private:
    bool put(const QByteArray &bytes);
    bool fail(const QString &message);
    bool failToWrite();
    QByteArray header() const;
    QByteArray directorySector() const;
    QByteArray fatSectors() const;
    QByteArray difatSectors() const;

    QIODevice &m_out;
    QString m_streamName;
    quint64 m_streamSize;
    quint64 m_storedSize = 0;  // the stream's size as recorded: never below the mini-stream cutoff
    quint64 m_written = 0;
    quint32 m_streamSectors = 0;
    quint32 m_fatCount = 0;
    quint32 m_difatCount = 0;
    QString m_error;
};

} // namespace vanteo
