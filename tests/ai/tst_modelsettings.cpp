/*
 * Checks how endpoint text, stored preferences and an environment variable turn into a
 * ModelSettings value. The endpoint tests are table-driven: Qt Test runs the slot ending in _data
 * first, then calls its partner once for each row. A refused endpoint is an unset optional, which
 * the tests flatten to an empty string to compare it with the expected column. The preference
 * tests pass their own QProcessEnvironment, so each row states what the variable holds.
 */
#include "ai/ModelSettings.h"
#include "platform/PreferencesStore.h"

#include <QTest>

using namespace std::chrono_literals;

class TestModelSettings : public QObject
{
    Q_OBJECT

private slots:
    // Only a literal loopback address, or localhost (never looked up), is used.
    void onlyLoopbackEndpoints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("default") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080";
        QTest::newRow("anywhere in 127/8") << "http://127.45.6.7:9000" << "http://127.45.6.7:9000";
        QTest::newRow("localhost becomes 127.0.0.1") << "http://localhost:11434" << "http://127.0.0.1:11434";
        // Outer spaces and capitals in scheme and host go, but the trailing slash is kept as the
        // path, hence the slash in the expected text.
        QTest::newRow("localhost in capitals") << " HTTP://LocalHost:11434/ " << "http://127.0.0.1:11434/";
        QTest::newRow("IPv6 loopback") << "http://[::1]:8080" << "http://[::1]:8080";
        QTest::newRow("path kept, query and fragment dropped")
            << "http://127.0.0.1:8080/llm/?key=1#top" << "http://127.0.0.1:8080/llm/";
        QTest::newRow("https") << "https://127.0.0.1:8443" << "https://127.0.0.1:8443";
        QTest::newRow("any address") << "http://0.0.0.0:8080" << "";
        QTest::newRow("private network") << "http://192.168.1.20:8080" << "";
        QTest::newRow("a name") << "http://models.example.com:8080" << "";
        // The whole host has to match: a test for the prefix "localhost" would let this name
        // through.
        QTest::newRow("a name like localhost") << "http://localhost.example.com:8080" << "";
        QTest::newRow("IPv4 mapped in IPv6") << "http://[::ffff:127.0.0.1]:8080" << "";
        QTest::newRow("other scheme") << "ftp://127.0.0.1:8080" << "";
        QTest::newRow("no scheme") << "127.0.0.1:8080" << "";
        QTest::newRow("empty") << "" << "";
    }
    void onlyLoopbackEndpoints()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const ModelSettings settings = ModelSettings::forEndpoint(text);
        QCOMPARE(settings.endpoint ? settings.endpoint->toString() : QString(), expected);
        // A refused text is reported exactly as it was given, and an accepted one leaves this
        // field empty.
        QCOMPARE(settings.refusedEndpoint, expected.isEmpty() ? text : QString());
    }

    void environmentOverridesPreference_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("neither") << "" << "" << "http://127.0.0.1:8080";
        QTest::newRow("preference") << "http://127.0.0.1:11434" << "" << "http://127.0.0.1:11434";
        QTest::newRow("variable over preference") << "http://127.0.0.1:11434" << "http://127.0.0.2:1234"
                                                  << "http://127.0.0.2:1234";
        // A refused variable ends in no endpoint at all, so a mistyped override can't quietly send
        // requests to the server in the preference.
        QTest::newRow("refused variable is not replaced by the preference")
            << "http://127.0.0.1:11434" << "http://10.0.0.1:1234" << "";
    }
    void environmentOverridesPreference()
    {
        QFETCH(QString, preference);
        QFETCH(QString, variable);
        QFETCH(QString, expected);
        PreferencesStore store;
        // An empty column leaves the key unset, so the row covers a missing value and not a stored
        // empty one.
        if (!preference.isEmpty())
            store.setValue(ModelSettings::endpointKey, preference);
        QProcessEnvironment environment;
        if (!variable.isEmpty())
            environment.insert(ModelSettings::endpointVariable, variable);
        const ModelSettings settings = ModelSettings::fromPreferences(store, environment);
        QCOMPARE(settings.endpoint ? settings.endpoint->toString() : QString(), expected);
    }

    void modelAndTimeoutsFromPreferences()
    {
        PreferencesStore store;
        ModelSettings settings = ModelSettings::fromPreferences(store, QProcessEnvironment());
        // These defaults show only if a new store starts without the model and timeout keys.
        QCOMPARE(settings.model, QString());
        QCOMPARE(settings.namingTimeout, 60s);
        QCOMPARE(settings.renamerTimeout, 180s);

        store.setValue(ModelSettings::modelKey, QStringLiteral(" llama3.2:3b "));
        store.setValue(ModelSettings::namingTimeoutKey, 90);
        // Timeouts are in seconds, as a number or as text, and fractions survive: "2.5" gives 2500
        // ms.
        store.setValue(ModelSettings::renamerTimeoutKey, QStringLiteral("2.5"));
        settings = ModelSettings::fromPreferences(store, QProcessEnvironment());
        QCOMPARE(settings.model, QStringLiteral("llama3.2:3b"));
        QCOMPARE(settings.namingTimeout, 90s);
        QCOMPARE(settings.renamerTimeout, 2500ms);

        // Unusable values keep the defaults.
        store.setValue(ModelSettings::namingTimeoutKey, -4);
        store.setValue(ModelSettings::renamerTimeoutKey, QStringLiteral("soon"));
        // Both keys held usable values before (90 and "2.5"), so getting 60 s and 180 s shows a
        // return to the defaults, not to the last good value.
        settings = ModelSettings::fromPreferences(store, QProcessEnvironment());
        QCOMPARE(settings.namingTimeout, 60s);
        QCOMPARE(settings.renamerTimeout, 180s);
    }
};

QTEST_MAIN(TestModelSettings)
#include "tst_modelsettings.moc"
