/*
 * Checks how a picture becomes a chat request and how the model's answer becomes tags. One test
 * reads back the JSON body built from a labeling request, a table of raw answers goes straight to
 * the label parser, and the last test runs the whole path through LocalModelServices against a
 * scripted local server. The pictures are painted in memory, so the test needs no image files of
 * its own.
 */
#include "support/ScriptedModelServer.h"

#include "ai/ChatCompletion.h"
#include "ai/GenerationSchema.h"
#include "ai/ImageLabeling.h"
#include "ai/LocalModelServices.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using Server = ScriptedModelServer;

namespace {

// Only the top left quarter is painted, for 2048 by 1536 a green area of 1024 by 768, and the rest
// stays transparent. The source therefore has an alpha channel, which JPEG can't hold.
QImage picture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::darkGreen);
    return image;
}

// get throws when the value is not a string, so a body of another shape ends the test with an
// exception instead of a failed comparison.
QString text(const nlohmann::json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

class TestImageLabeling : public QObject
{
    Q_OBJECT

private slots:
    // The picture goes as a JPEG data URL beside the prompt in the user's message; the
    // answer's schema allows at most 8 labels.
    void requestCarriesThePicture()
    {
        const ChatRequest request = ImageLabeling::request(picture(QSize(1024, 683)));
        const nlohmann::json body = nlohmann::json::parse(ChatCompletion::requestBody(request, QStringLiteral("llava")).toStdString());
        QCOMPARE(text(body["messages"][0]["content"]).left(40), ImageLabeling::instructions().left(40));
        const nlohmann::json &content = body["messages"][1]["content"];
        QVERIFY(content.is_array());
        QCOMPARE(text(content[0]["type"]), QStringLiteral("text"));
        QCOMPARE(text(content[0]["text"]), ImageLabeling::prompt());
        QCOMPARE(text(content[1]["type"]), QStringLiteral("image_url"));
        const QString url = text(content[1]["image_url"]["url"]);
        QVERIFY(url.startsWith(QStringLiteral("data:image/jpeg;base64,")));
        // The prefix checked above is 23 characters long, so what is left is the base64 text
        // alone.
        QByteArray jpeg = QByteArray::fromBase64(url.mid(23).toLatin1());
        // The buffer works on jpeg itself and not on a copy, so jpeg must outlive both the buffer
        // and the reader.
        QBuffer buffer(&jpeg);
        QImageReader reader(&buffer, "jpeg");
        QCOMPARE(reader.size(), QSize(1024, 683));
        QCOMPARE(body["response_format"]["json_schema"]["schema"]["properties"]["labels"]["maxItems"].get<int>(), 8);
        QCOMPARE(body["max_tokens"].get<int>(), 120);

        // A request without a picture sends the prompt as plain text.
        ChatRequest plain = request;
        plain.image.clear();
        const nlohmann::json plainBody = nlohmann::json::parse(ChatCompletion::requestBody(plain, QStringLiteral("llava")).toStdString());
        QVERIFY(plainBody["messages"][1]["content"].is_string());
    }

    void labelsFromAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("as asked") << R"({"labels":["beach","sea","two people"]})"
                                  << QStringList{"beach", "sea", "two people"};
        QTest::newRow("lower case, spaces made one")
            << R"({"labels":["  Sandy  Beach ","SUNSET\n"]})" << QStringList{"sandy beach", "sunset"};
        // The second "Dog" equals the first once lower-cased, the blank trims to nothing, 4 and
        // null are not strings, and the control character is taken out of "cat" without losing the
        // label.
        QTest::newRow("blank, repeated and other values left out")
            << R"({"labels":["dog"," ","Dog",4,null,"\u0007cat"]})" << QStringList{"dog", "cat"};
        QTest::newRow("at most eight")
            << R"({"labels":["a1","a2","a3","a4","a5","a6","a7","a8","a9","a10"]})"
            << QStringList{"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"};
        // A label of 60 characters is cut to 40, not dropped.
        QTest::newRow("at most 40 characters") << QStringLiteral(R"({"labels":["%1"]})").arg(QString(60, u'x'))
                                               << QStringList{QString(40, u'x')};
        QTest::newRow("not a list") << R"({"labels":"beach"})" << QStringList{};
        QTest::newRow("not JSON") << "beach, sea" << QStringList{};
    }
    void labelsFromAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, labels);
        QCOMPARE(ImageLabeling::labelsFromGeneratedContent(answer), labels);
    }

    // Naming by content asks for a picture's labels only when the server says its model
    // takes pictures (llama-server's /props here), and the labels join the signals.
    void labelsOnlyFromAServerThatTakesPictures_data()
    {
        QTest::addColumn<bool>("vision");
        QTest::newRow("vision") << true;
        QTest::newRow("text only") << false;
    }
    void labelsOnlyFromAServerThatTakesPictures()
    {
        QFETCH(bool, vision);
        Server server;
        server.on("/health", Server::status(200));
        server.on("/props", Server::status(200, vision ? R"({"total_slots":1,"modalities":{"vision":true}})"
                                                        : R"({"total_slots":1,"modalities":{"vision":false}})"));
        // "Beach" has a capital here and none in the expected tags, which shows that the streamed
        // answer went through the same clean-up as in the table above.
        server.on(Server::chatPath, Server::streamedChat(R"({"labels":["Beach","sea"]})", 20, 40, 4));
        ModelSettings settings = ModelSettings::forEndpoint(server.endpoint());
        settings.model = QStringLiteral("llava");
        auto services = LocalModelServices::makeShared(settings);
        // The probe runs in the background, so availability is polled first; whether the server
        // takes pictures is known only once the probe has answered.
        QTRY_VERIFY_WITH_TIMEOUT(services->isAvailable(), 10'000);
        QCOMPARE(services->client()->acceptsImages(), vision);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("IMG_2041.png"));
        QVERIFY(picture(QSize(2048, 1536)).save(path));
        const ContentSignals content = services->extract(QUrl::fromLocalFile(path), CancelToken());
        QCOMPARE(content.imageTags, vision ? QStringList({"beach", "sea"}) : QStringList());
        // For a text-only server the count must be zero: the question is not sent at all, rather
        // than sent and its failure ignored.
        QCOMPARE(server.chats().size(), vision ? 1 : 0);
        if (vision)
            QVERIFY(server.chats().first().body.contains("data:image/jpeg;base64,"));
    }
};

QTEST_MAIN(TestImageLabeling)
#include "tst_imagelabeling.moc"
