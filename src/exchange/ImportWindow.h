#pragma once

#include "exchange/TraineeImport.h"

#include <QDialog>

class QLabel;
class QStackedWidget;
class QTableWidget;

namespace vanteo {

class DatabaseConnection;

// The import window: first the file's first rows with the register column each file column goes
// to (the clerk may change each match or leave a column out), then the summary of what would be
// added and refused (the refusals can be saved as .xlsx), then the import itself with a progress
// window that can stop it. All decisions are TraineeImport's; the window only shows them.
class ImportWindow : public QDialog
{
    Q_OBJECT

public:
    // import has read its file already.
    ImportWindow(QWidget *parent, DatabaseConnection &connection, TraineeImport import, const QString &fileName);

    // Asks for a file, reads it and runs the window; true when trainees were added.
    static bool run(QWidget *parent, DatabaseConnection &connection, const QString &directory);

    // How many rows of the file the first page shows.
    static constexpr int PreviewRows = 20;

private:
    QWidget *buildMatchPage(const QString &fileName);
    QWidget *buildSummaryPage();
    void fillPreview();
    void showSummary();
    void saveRefusals();
    void startImport();

    DatabaseConnection &m_connection;
    TraineeImport m_import;
    QStackedWidget *m_pages = nullptr;
    QTableWidget *m_matches = nullptr;
    QTableWidget *m_preview = nullptr;
    QLabel *m_summary = nullptr;
    QTableWidget *m_refusals = nullptr;
};

} // namespace vanteo
