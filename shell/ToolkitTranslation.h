// The toolkit's own texts (file dialogs, the system message boxes' buttons, the edit boxes'
// context menu) in the user's language. The client's own texts are Chinese in the code and do
// not change.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QCoreApplication;
class QTranslator;

// The folders searched for the toolkit's translation, in order: the toolkit's own translations
// folder, then "translations" beside the executable (where the Windows client ships them).
QStringList ToolkitTranslationFolders();

// Loads the toolkit's translation for `locale` ("qtbase_zh_CN.qm" and the like) from the first
// folder that has it and installs it in the application, which owns it (deleting it takes it
// out again). Returns nullptr when none was found: the client then runs with the toolkit's
// English texts.
QTranslator* InstallToolkitTranslation(QCoreApplication& application, const QLocale& locale = QLocale());
