/*
 * Asks the language model what a picture shows and turns the answer into a short list of distinct
 * labels. labels() runs the whole exchange: it encodes the thumbnail into a request, sends it,
 * waits for the outcome and passes the content to labelsFromGeneratedContent. A null picture, a
 * failed encoding, an unsuccessful outcome or a malformed answer each end as an empty list, so
 * callers need no error handling for them. The reader checks the answer's shape itself and doesn't
 * rely on the schema having been enforced.
 */
#include "ai/ImageLabeling.h"

#include "ai/GenerationSchema.h"
#include "ai/LocalModelClient.h"
#include "platform/Text.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSet>

namespace ImageLabeling {

namespace {

constexpr int maximumResponseTokens = 120;
constexpr qsizetype maxLabelCharacters = 40;

QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    // JPEG has no transparency: a picture with it is shown on white.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    if (!writer.write(opaque))
        return {};
    return bytes;
}

// White space is tested before control characters because tabs and line feeds are both: they must
// separate words, so "Red\nCar" becomes "Red Car" and not "RedCar".
QString cleanedLabel(const QString &label)
{
    QString text;
    text.reserve(label.size());
    for (const QChar c : label)
        text.append(c.isSpace() ? QChar(u' ') : c.category() == QChar::Other_Control ? QChar() : c);
    // The loop turned the other control characters into null characters, which are dropped here.
    text.remove(QChar());
    text = Text::lower(Text::trimmed(text)).simplified();
    // The cut can fall just behind a space, hence the second trim.
    return Text::graphemePrefix(text, maxLabelCharacters).trimmed();
}

} // namespace

QString instructions()
{
    return QStringLiteral(
        "You label pictures for a Linux batch-renaming app. Given a picture, list what it shows: its main subjects, "
        "the scene, and the kind of picture (photo, screenshot, drawing, document). Rules:\n"
        "- At most 8 labels, the most prominent first.\n"
        "- Each label 1 to 3 words, lower case, no punctuation.\n"
        "- Only what is clearly visible; don't guess.");
}

QString prompt()
{
    return QStringLiteral("Label this picture.");
}

QString schemaName()
{
    return QStringLiteral("ImageLabels");
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const nlohmann::ordered_json &schema()
{
    static const nlohmann::ordered_json schema = GenerationSchema::record({
        {"labels", GenerationSchema::list(GenerationSchema::text(), maxLabels,
                                          "What the picture shows, most prominent first, in lower case.")},
    });
    return schema;
}

ChatRequest request(const QImage &thumbnail)
{
    ChatRequest request;
    request.instructions = instructions();
    request.schemaName = schemaName();
    request.schema = schema();
    request.prompt = prompt();
    request.includeSchemaInPrompt = true;
    request.options = ChatOptions::greedy(maximumResponseTokens);
    request.timeout = ModelTimeout::naming;
    // Left empty when encoding fails; labels() tests for that, as the request would otherwise go
    // out without its picture.
    request.image = jpeg(thumbnail);
    request.imageType = QStringLiteral("image/jpeg");
    return request;
}

QStringList labelsFromGeneratedContent(const QString &answer)
{
    nlohmann::json object;
    try {
        object = GenerationSchema::parseObject(answer);
    } catch (const GenerationSchema::DecodingError &) {
        return {};
    }
    const auto list = object.find("labels");
    if (list == object.end() || !list->is_array())
        return {};
    QStringList labels;
    QSet<QString> seen;
    for (const nlohmann::json &entry : *list) {
        // An entry of another type is skipped without giving up the rest.
        if (!entry.is_string())
            continue;
        const QString label = cleanedLabel(QString::fromStdString(entry.get<std::string>()));
        // Compared after cleaning, so "Cat" and " cat" count as one label and the earlier position
        // is kept.
        if (label.isEmpty() || seen.contains(label))
            continue;
        seen.insert(label);
        labels.append(label);
        // Counts the labels kept, so skipped entries don't use up places.
        if (labels.size() == maxLabels)
            break;
    }
    return labels;
}

QStringList labels(LocalModelClient &client, const QImage &thumbnail, const CancelToken &cancel)
{
    if (thumbnail.isNull() || cancel.isCancelled())
        return {};
    const ChatRequest asked = request(thumbnail);
    if (asked.image.isEmpty())
        return {};
    const ModelOutcome outcome = client.send(asked).resultUnless([&cancel] { return cancel.isCancelled(); });
    // Cancellation is checked again because it may have been set just as a successful answer
    // arrived.
    if (!outcome.succeeded() || cancel.isCancelled())
        return {};
    return labelsFromGeneratedContent(outcome.content);
}

} // namespace ImageLabeling
