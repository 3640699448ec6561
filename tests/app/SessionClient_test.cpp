// What a second start of the client brings to the front in the running one.
#include <QApplication>
#include <QtTest>

#include "QtTestMain.h"
#include "TestForm.h"
#include "app/SessionClient.h"

class SessionClientTest : public QObject {
  Q_OBJECT

 private slots:
  // A minimised window must come back unminimised and also become the active window. QTRY is used
  // because both the restore and the activation arrive through the event loop.
  void aMinimisedWindowIsRestoredAndActivated() {
    TTestForm main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.showMinimized();
    QTRY_VERIFY(main.isMinimized());
    BringClientToFront();
    QTRY_VERIFY(!main.isMinimized());
    QTRY_COMPARE(QApplication::activeWindow(), &main);
  }

  // With an application-modal window open, BringClientToFront must activate the modal window, even
  // though the window under it was the one activated last.
  void aModalWindowComesBeforeTheWindowUnderIt() {
    TTestForm main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TTestForm question(TTestForm::Look::Compact, 300, 200);
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    QVERIFY(QTest::qWaitForWindowExposed(&question));
    main.activateWindow();
    BringClientToFront();
    QTRY_COMPARE(QApplication::activeWindow(), &question);
  }
};

VANDREL_QTEST_MAIN(SessionClientTest)
#include "SessionClient_test.moc"
