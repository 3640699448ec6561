// libcrypto never reads a configuration file: a planted openssl.cnf (here named by
// OPENSSL_CONF, which libcrypto would read like the one of its compiled-in folder) that makes
// every later use of libcrypto fail does not stop the update's signature check. The file is
// planted before anything in this process used libcrypto, as at the client's start.
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <string>

#include "QtTestMain.h"
#include "windows/auxiliary/UpdateSignature.h"

namespace {

// "version=1\n" signed with the development key (scripts/sign-update sign).
constexpr const char* kSigned = "version=1\n";
constexpr const char* kSignature =
    "SUyyPuO+nPwmmRmBN86opvAG7d5eyLm8qbmE2hnRHPll7UBeHWHxZPLQV0+PCxFdA1l4ZsCkDySy6cXwx9pTBw==";

}  // namespace

class UpdateCryptoConfigTest : public QObject {
  Q_OBJECT

 private slots:
  void aPlantedConfigurationIsNeverRead() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::string planted = folder.filePath(QStringLiteral("openssl.cnf")).toStdString();
    std::ofstream(planted) << "openssl_conf = planted\n"
                              "config_diagnostics = 1\n"
                              "[planted]\n"
                              "providers = planted_providers\n"
                              "[planted_providers]\n"
                              "planted = planted_provider\n"
                              "[planted_provider]\n"
                              "module = /nonexistent/planted-provider.so\n"
                              "activate = 1\n";
    setenv("OPENSSL_CONF", planted.c_str(), 1);
    InitialiseCryptoWithoutConfiguration();
    QVERIFY(VerifyUpdateSignature(kSigned, kSignature));
    QVERIFY(!VerifyUpdateSignature("version=2\n", kSignature));
  }
};

VANDREL_QTEST_MAIN(UpdateCryptoConfigTest)
#include "UpdateCryptoConfig_test.moc"
