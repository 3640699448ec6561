// libcrypto never reads a configuration file: a planted openssl.cnf that makes every later use
// of libcrypto fail does not stop the update's signature check, whether it is named by
// OPENSSL_CONF or, on Windows, lies in libcrypto's compiled-in folder (the Windows build's
// "C:\Program Files\Vandrel\ssl", in the test's own Wine prefix). The file
// is planted before anything in this process used libcrypto, as at the client's start.
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/crypto.h>

#include <fstream>
#include <string>

#include "QtTestMain.h"
#include "windows/auxiliary/UpdateSignature.h"

namespace {

// "version=1\n" signed with the development key (scripts/sign-update sign).
constexpr const char* kSigned = "version=1\n";
constexpr const char* kSignature =
    "SUyyPuO+nPwmmRmBN86opvAG7d5eyLm8qbmE2hnRHPll7UBeHWHxZPLQV0+PCxFdA1l4ZsCkDySy6cXwx9pTBw==";

const char* const kPlantedConfiguration =
    "openssl_conf = planted\n"
    "config_diagnostics = 1\n"
    "[planted]\n"
    "providers = planted_providers\n"
    "[planted_providers]\n"
    "planted = planted_provider\n"
    "[planted_provider]\n"
    "module = /nonexistent/planted-provider.so\n"
    "activate = 1\n";

#if defined(_WIN32)
// libcrypto's compiled-in configuration folder, from `OPENSSLDIR: "<folder>"`. Reading the
// text does not initialise libcrypto.
QString CompiledInFolder() {
  const QString line = QString::fromLatin1(OpenSSL_version(OPENSSL_DIR));
  const qsizetype first = line.indexOf('"'), last = line.lastIndexOf('"');
  return first >= 0 && last > first ? line.mid(first + 1, last - first - 1) : QString();
}
#endif

}  // namespace

class UpdateCryptoConfigTest : public QObject {
  Q_OBJECT

 private slots:
  void aPlantedConfigurationIsNeverRead() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::string planted = folder.filePath(QStringLiteral("openssl.cnf")).toStdString();
    std::ofstream(planted) << kPlantedConfiguration;
    qputenv("OPENSSL_CONF", QByteArray::fromStdString(planted));
#if defined(_WIN32)
    // Only where no file is there yet (a fresh Wine prefix), and removed again: the folder of
    // a real system's libcrypto is never written.
    const QString compiledIn = QDir(CompiledInFolder()).filePath(QStringLiteral("openssl.cnf"));
    const bool plantedThere =
        !CompiledInFolder().isEmpty() && !QFile::exists(compiledIn) && QDir().mkpath(CompiledInFolder());
    if (plantedThere) {
      std::ofstream(compiledIn.toStdString()) << kPlantedConfiguration;
      qInfo("planted as %s too", qPrintable(compiledIn));
    }
    const auto removePlanted = qScopeGuard([&] {
      if (plantedThere) QFile::remove(compiledIn);
    });
#endif
    InitialiseCryptoWithoutConfiguration();
    QVERIFY(VerifyUpdateSignature(kSigned, kSignature));
    QVERIFY(!VerifyUpdateSignature("version=2\n", kSignature));
  }
};

VANDREL_QTEST_MAIN(UpdateCryptoConfigTest)
#include "UpdateCryptoConfig_test.moc"
