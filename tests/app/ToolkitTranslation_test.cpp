// The toolkit's own texts follow the user's locale: the save dialog of the export, the system
// message box's button and the edit boxes' context menu, in Chinese under zh_CN and in German
// under de_DE; with no translation for the locale they stay English and the client runs.
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <memory>

#include "QtTestMain.h"
#include "shell/ToolkitTranslation.h"

namespace {

// The visible texts of the edit box's context menu, without their separators.
QStringList ContextMenuTexts() {
  QLineEdit edit(QStringLiteral("车队"));
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions())
    if (!action->isSeparator()) texts << action->text();
  return texts;
}

// The labels and buttons of a save dialog as the export opens it (the toolkit's own dialog).
QStringList SaveDialogTexts() {
  QFileDialog dialog(nullptr, QStringLiteral("导出列表"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  QStringList texts;
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    if (!label->text().isEmpty()) texts << label->text();
  for (const QPushButton* button : dialog.findChildren<QDialogButtonBox*>().value(0)->findChildren<QPushButton*>())
    texts << button->text();
  return texts;
}

QString MessageBoxOk() {
  QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("已经开通定位"), QMessageBox::Ok);
  return box.button(QMessageBox::Ok)->text();
}

}  // namespace

class ToolkitTranslationTest : public QObject {
  Q_OBJECT

 private slots:
  void textsFollowTheLocale_data();
  void textsFollowTheLocale();
  void theFolderBesideTheExecutableIsSearchedAfterTheToolkits();
};

void ToolkitTranslationTest::textsFollowTheLocale_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("file");  // the translation loaded; empty for none
  QTest::addColumn<QStringList>("menu");
  QTest::addColumn<QStringList>("dialog");
  QTest::addColumn<QString>("ok");
  QTest::newRow("zh_CN") << "zh_CN"
                         << "qtbase_zh_CN.qm" << QStringList{"撤消(&U)\tCtrl+Z", "重做(&R)\tCtrl+Y", "剪切(&T)\tCtrl+X",
                                                             "复制(&C)\tCtrl+C", "粘贴(&P)\tCtrl+V", "删除",
                                                             "全选\tCtrl+A"}
                         << QStringList{"查找范围：", "文件名称(&N)：", "文件类型：", "保存(&S)", "取消"} << "确定";
  QTest::newRow("de_DE") << "de_DE"
                         << "qtbase_de.qm"
                         << QStringList{"&Rückgängig\tStrg+Z",    "Wieder&herstellen\tStrg+Y", "&Ausschneiden\tStrg+X",
                                        "&Kopieren\tStrg+C",      "Einf&ügen\tStrg+V",         "Löschen",
                                        "Alles auswählen\tStrg+A"}
                         << QStringList{"Suchen in:", "Datei&name:", "Dateien des Typs:", "S&peichern", "Abbrechen"}
                         << "OK";
  QTest::newRow("no translation") << "xx_XX"
                                  << "" << QStringList{"&Undo\tCtrl+Z",     "&Redo\tCtrl+Y",  "Cu&t\tCtrl+X",
                                                       "&Copy\tCtrl+C",     "&Paste\tCtrl+V", "Delete",
                                                       "Select All\tCtrl+A"}
                                  << QStringList{"Look in:", "File &name:", "Files of type:", "&Save", "Cancel"}
                                  << "OK";
}

void ToolkitTranslationTest::textsFollowTheLocale() {
  QFETCH(QString, locale);
  QFETCH(QString, file);
  QFETCH(QStringList, menu);
  QFETCH(QStringList, dialog);
  QFETCH(QString, ok);
  // Deleting the translator takes it out of the application again.
  const std::unique_ptr<QTranslator> installed(InstallToolkitTranslation(*qApp, QLocale(locale)));
  QCOMPARE(installed ? QFileInfo(installed->filePath()).fileName() : QString(), file);
  QCOMPARE(ContextMenuTexts(), menu);
  QCOMPARE(SaveDialogTexts(), dialog);
  QCOMPARE(MessageBoxOk(), ok);
}

void ToolkitTranslationTest::theFolderBesideTheExecutableIsSearchedAfterTheToolkits() {
  const QStringList folders = ToolkitTranslationFolders();
  QCOMPARE(folders.value(0), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  QCOMPARE(folders.value(1), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")));
}

VANDREL_QTEST_MAIN(ToolkitTranslationTest)
#include "ToolkitTranslation_test.moc"
