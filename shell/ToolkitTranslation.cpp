/*
 * Finds the toolkit's qtbase translation for a locale in each candidate folder in turn and
 * installs the first that loads, parented to the application.
 */
#include "shell/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

QStringList ToolkitTranslationFolders() {
  QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
  folders.removeAll(QString());
  folders.removeDuplicates();
  return folders;
}

QTranslator* InstallToolkitTranslation(QCoreApplication& application, const QLocale& locale) {
  auto* translator = new QTranslator(&application);
  for (const QString& folder : ToolkitTranslationFolders()) {
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
      application.installTranslator(translator);
      return translator;
    }
  }
  // No folder had the file: the unused translator is freed here, so a null return owns nothing.
  delete translator;
  return nullptr;
}
