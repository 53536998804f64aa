#pragma once

#include "data/HelperAnswer.h"
#include "legacy/JetTables.h"

#include <QByteArray>
#include <QDataStream>

class QIODevice;

namespace vanteo {

// What the program and its reader (vanteo-jet-reader) say to each other. The program writes the
// layouts it wants on the reader's stdin; the reader answers on its stdout with a stream of
// frames, one per table and one per row as it reads them, and a last one that says whether the
// whole file was read. The program counts rows as they arrive, and trusts nothing it receives:
// the reader parses a file from outside.

// The operator's words for a file that could not be read whole, the same on both sides.
QString JetDamagedText(const QString &detail);

// The layouts, as the reader's stdin carries them.
QByteArray EncodeJetRequest(const QList<JetTableLayout> &layouts);
// False for anything that is not a request of ours.
bool DecodeJetRequest(const QByteArray &bytes, QList<JetTableLayout> *layouts);

// The reader's side: frames onto a device (its stdout).
class JetFrameWriter
{
public:
    explicit JetFrameWriter(QIODevice *device);

    void beginTable(const QString &name, qint64 lastAutoNumber);
    void row(const QVariantList &values);
    // The last frame; true when everything was written.
    bool finish(bool ok, const QString &error);

private:
    QDataStream m_out;
};

// The program's side: takes the reader's output in pieces of any size, checks each frame against
// the layouts asked for, and keeps the rows.
class JetFrameParser : public HelperAnswerParser
{
public:
    explicit JetFrameParser(const QList<JetTableLayout> &layouts);

    qint64 rowCount() const { return m_rowCount; }
    // After Finished: whether the reader read the whole file, and its words when not.
    bool ok() const { return m_ok; }
    const QString &error() const { return m_error; }
    QList<JetTable> takeTables();

private:
    Step readFrame(QDataStream &in) override;
    Step readRow(QDataStream &in);

    QList<JetTableLayout> m_layouts;
    QList<JetTable> m_tables;
    qint64 m_rowCount = 0;
    bool m_ok = false;
    QString m_error;
};

} // namespace vanteo
