#pragma once

class QCoreApplication;

namespace vanteo {

// Qt's own texts (dialog buttons, file dialogs and their questions, the calendar's month and
// day names) in Chinese, and Chinese dates, whatever the machine's locale: the program is used
// by Chinese offices on machines set up in any language. False when Qt's Chinese translations
// are not installed; the program then works with Qt's English texts.
bool UseChineseLocale(QCoreApplication &application);

} // namespace vanteo
