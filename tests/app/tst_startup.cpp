#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "answering_messages.h"
#include "backup.h"
#include "engine.h"
#include "firstrun.h"
#include "schema.h"
#include "startup.h"
#include "testserver.h"
#include "users.h"
#include "zbinfo.h"

// The start of the program: the first run without a database, and a database that cannot be
// opened.
class StartupTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path() const { return Tdat::pathIn(dir.path()); }

    // Fills the new-database dialog and presses OK, as the cashier would.
    static std::function<bool(FirstRunDialog&)> typing(QString name, QString pw, QString again,
                                                       bool sample = false) {
        return [=](FirstRunDialog& d) {
            d.findChild<QLineEdit*>("Edit1")->setText(name);
            d.findChild<QLineEdit*>("Edit2")->setText(pw);
            d.findChild<QLineEdit*>("Edit3")->setText(again);
            d.findChild<QCheckBox*>("CheckBox1")->setChecked(sample);
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return d.result() == QDialog::Accepted;
        };
    }

private slots:
    void cleanup() {
        QFile::remove(path());
        QDir(qb::dailyBackupFolder(path())).removeRecursively();
    }

    void refusingTheNewDatabaseSaysWhatIsMissingAndWhere() {
        AnsweringMessages messages;
        messages.answer(qb::MsgAnswer::No);
        QVERIFY(!first_run(dir.path(), typing("boss", "1", "1"), nullptr));
        QVERIFY(!QFile::exists(path()));
        QCOMPARE(messages.texts.size(), 2);
        QVERIFY(messages.texts[0].contains(QDir::toNativeSeparators(path())));
        QVERIFY(messages.texts[1].contains(QDir::toNativeSeparators(path())));
    }

    void badAdministratorInputIsRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << "  "
                                    << "1"
                                    << "1"
                                    << "用户名不能为空！";
        QTest::newRow("empty password") << "boss"
                                        << " "
                                        << " "
                                        << "口令不能为空！";
        QTest::newRow("passwords differ") << "boss"
                                          << "1"
                                          << "2"
                                          << "两次输入的口令不一致，请重新输入！";
    }
    void badAdministratorInputIsRefused() {
        QFETCH(QString, name);
        QFETCH(QString, pw);
        QFETCH(QString, again);
        QFETCH(QString, message);
        AnsweringMessages messages;
        QVERIFY(!first_run(dir.path(), typing(name, pw, again), nullptr));
        QVERIFY(messages.texts.contains(message));
        QVERIFY(!QFile::exists(path()));
    }

    void newDatabaseWithItsAdministratorAndSampleData() {
        AnsweringMessages messages;
        QVERIFY(first_run(dir.path(), typing("老板's", "密码", "密码", true),
                          [&](Tdat& building, const QString& admin) {
                              QVERIFY(!QFile::exists(path()));  // not under its name until whole
                              building.execute("insert into basicset values(?)", {admin});
                          }));
        Tdat dat;
        dat.open(path());
        QCOMPARE(dat.scalar("select OftenSummary from basicset").toString(), "老板's");
        QVERIFY(dat.scalar("select userpassword from pruser").toString().startsWith("$argon2id$"));
        QCOMPARE(qb::users::check_login(dat, "老板's", "密码"), qb::users::Login::Ok);
        QCOMPARE(dat.scalar("select userpopedom from pruser").toString(), QStringLiteral("管理员"));
    }

    void startShowsTheLoginPanel() {
        AnsweringMessages messages;
        qb::createDatabase(path(), "admin", "admin");
        QDir::setCurrent(dir.path());
        auto shell = start_shell(StartOptions{0, nullptr, nullptr, nullptr, nullptr});
        QVERIFY(shell->dat.connected());
        QVERIFY(shell->main->isVisible());
        QVERIFY(shell->main->findChild<QWidget*>("Panel1")->isVisible());
        QCOMPARE(shell->session.mainWindow.data(), shell->main.get());
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Quillbook"));
        QVERIFY(messages.texts.isEmpty());
    }

    void aDatabaseInUseIsReportedAndTheProgramGoesOn() {
        AnsweringMessages messages;
        qb::createDatabase(path(), "admin", "admin");
        Tdat other;
        other.open(path());
        QDir::setCurrent(dir.path());
        auto shell = start_shell(StartOptions{0, nullptr, nullptr, nullptr, nullptr});
        QVERIFY(!shell->dat.connected());
        QVERIFY(shell->main->isVisible());
        QVERIFY(messages.texts.size() >= 1);
    }

    void aLedgerWithItsOwnPassphraseIsAskedForItThreeTimesAtMost() {
        AnsweringMessages messages;
        { qb::createDatabase(path(), "admin", "admin", {"暗号", {}}); }
        QDir::setCurrent(dir.path());
        QStringList typed{"wrong", "暗号"};
        StartOptions options{0, nullptr, nullptr, nullptr, [&](const QString& file, int attempt) {
                                 [&] { QCOMPARE(file, path()); }();
                                 return std::optional<QString>(typed.value(attempt - 1, "bad"));
                             }};
        auto shell = start_shell(options);
        QVERIFY(shell && shell->dat.connected());
        QCOMPARE(shell->dat.passphrase(), QStringLiteral("暗号"));
        QVERIFY(messages.texts.isEmpty());

        // The day's backup is made on closing, keyed the same.
        finish_shell(*shell);
        const QString backup = qb::dailyBackupFile(path(), QDate::currentDate());
        QVERIFY(qb::isLedgerDatabase(backup, nullptr, "暗号"));
        QVERIFY(!qb::isLedgerDatabase(backup));
        shell.reset();

        typed = {"a", "b", "c", "暗号"};
        QVERIFY(!start_shell(options));
        QCOMPARE(messages.texts.last(),
                 QStringLiteral("口令错误，或不是 Quillbook 数据库。系统将退出。"));
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }

    // A ledger the settings file names opens on the database server: no file is made or locked,
    // a second program opens it beside the first, closing makes no backup. A password the server
    // wants is asked for; one written into the settings is refused.
    void aServerLedgerInTheSettingsOpensWithItsPasswordAskedFor() {
        if (!testserver::absence().isEmpty()) QSKIP("no test server");
        AnsweringMessages messages;
        testserver::Database database;
        qb::createServerLedger(database.connection(), "admin", "admin");
        qb::engine::openPostgres(database.connection())
            ->execute(
                "do $$ begin create role quillbook_password login superuser password "
                "'geheim'; exception when duplicate_object then null; end $$");
        qputenv("PGPASSFILE", dir.filePath("no-password-file").toUtf8());
        const QString settings = dir.filePath("quillbook.ini");
        const auto settle = [&](const QString& connection) {
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(("[server]\r\nconnection = " + connection + "\r\n").toUtf8());
        };
        settle(database.connection() + " user=quillbook_password");
        QDir::setCurrent(dir.path());
        QStringList typed{"wrong", "geheim"}, whys;
        StartOptions options{0, nullptr, nullptr, nullptr, nullptr};
        options.settingsFile = settings;
        options.askServerPassword = [&](const QString&, int attempt, const QString& why) {
            whys << why;
            return std::optional<QString>(typed.value(attempt - 1));
        };
        auto shell = start_shell(options);
        QVERIFY(shell && shell->dat.onServer());
        QCOMPARE(whys.size(), 2);
        QVERIFY(whys[1].contains("quillbook_password"));
        QVERIFY(shell->main->findChild<QWidget*>("Panel1")->isVisible());
        typed = {"geheim"};
        auto second = start_shell(options);
        QVERIFY(second && second->dat.onServer());
        finish_shell(*shell);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"quillbook.ini"});
        QVERIFY(messages.texts.isEmpty());

        settle("postgresql://quillbook_password:geheim@127.0.0.1/x");
        auto third = start_shell(options);
        QVERIFY(third && !third->dat.connected());
        QVERIFY2(messages.texts.value(0).contains("~/.pgpass"),
                 qPrintable(messages.texts.join('|')));
        QFile::remove(settings);
    }

    // Asked once at the first start, then remembered for the user beside the server settings;
    // a folder given on the command line or a ledger in the current directory wins.
    void theDataFolderIsAskedOnceThenRemembered() {
        QTemporaryDir config, here;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QDir(config.path()).mkpath("quillbook");
        QFile settings(config.filePath("quillbook/quillbook.ini"));
        QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write("[server]\nconnection=\n"));
        settings.close();
        QDir::setCurrent(here.path());
        const QString chosen = here.filePath("账本");
        QStringList proposed;
        const AskDataFolder ask = [&](const QString& folder) -> std::optional<QString> {
            proposed << folder;
            return QDir().mkpath(chosen) ? std::optional(chosen) : std::nullopt;
        };
        QCOMPARE(choose_data_folder({}, ask), chosen);
        QCOMPARE(choose_data_folder({}, ask), chosen);
        QCOMPARE(proposed.size(), 1);
        QVERIFY(proposed[0].endsWith("/Quillbook"));
        QCOMPARE(qb::zbinfo::readKeys(settings.fileName(), "server").size(), 1);
        QCOMPARE(choose_data_folder(dir.path(), ask), dir.path());
        qb::createDatabase(Tdat::pathIn(here.path()), "admin", "admin");
        QCOMPARE(choose_data_folder({}, ask), here.path());
        QCOMPARE(proposed.size(), 1);
        // Refusing the question at a first start ends the program.
        QFile::remove(Tdat::pathIn(here.path()));
        QDir(chosen).removeRecursively();
        QCOMPARE(choose_data_folder({}, [](const QString&) { return std::optional<QString>(); }),
                 std::optional<QString>());
        qunsetenv("XDG_CONFIG_HOME");
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
