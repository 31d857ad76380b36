/*
 * Collects the raw tag texts of one music file, leaving absent whatever the file does not hold. A
 * path that passes the regular-file check is opened with TagLib, its four common texts are taken
 * from the generic tag, and then one of three branches supplies numbers and dates: ID3v2 frames,
 * MP4 items or the property map. The small helpers turn each lookup into an optional text.
 * TagLib's tags belong to the open file, so every value is copied into a QString before read()
 * returns. Calls share only the debug listener, installed before the first file is opened.
 */
#include "platform/MusicTags.h"

#include "platform/FileStatus.h"

#include <taglib/aifffile.h>
#include <taglib/fileref.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

#include <mutex>

namespace MusicTags {

namespace {

// The program writes no log: TagLib's complaints about odd files go nowhere.
class SilentListener : public TagLib::DebugListener
{
public:
    void printMessage(const TagLib::String &) override {}
};

QString toQString(const TagLib::String &text)
{
    return QString::fromStdWString(text.toWString());
}

std::optional<QString> commonText(const TagLib::String &text)
{
    // TagLib gives an empty text for a missing tag; both count as absent later.
    if (text.isEmpty())
        return std::nullopt;
    return toQString(text);
}

// Takes the first frame with this id and ignores repeats. Unlike commonText, a frame that exists
// but is blank gives a present, empty text.
std::optional<QString> frameText(const TagLib::ID3v2::Tag &tag, const char *frameId)
{
    const TagLib::ID3v2::FrameList &frames = tag.frameList(frameId);
    if (frames.isEmpty())
        return std::nullopt;
    return toQString(frames.front()->toString());
}

// Null means either another format or no ID3v2 tag in the file, so an MP3 with only an ID3v1 or
// APE tag ends up in the property branch of read(). The has... checks are needed because TagLib
// can hand out an empty tag object for a file that has none.
TagLib::ID3v2::Tag *id3v2Tag(TagLib::File *file)
{
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file))
        return mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
    if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(file))
        return aiff->hasID3v2Tag() ? aiff->tag() : nullptr;
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file))
        return wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
    return nullptr;
}

// A total of zero or less counts as not given: (3, 12) becomes "3/12" and (3, 0) becomes "3".
std::optional<QString> pairText(const TagLib::MP4::Tag &tag, const char *key)
{
    if (!tag.contains(key))
        return std::nullopt;
    const TagLib::MP4::Item::IntPair pair = tag.item(key).toIntPair();
    if (pair.second > 0)
        return QStringLiteral("%1/%2").arg(pair.first).arg(pair.second);
    return QString::number(pair.first);
}

// The first value of a property; absent when the tag has none.
std::optional<QString> firstProperty(const TagLib::PropertyMap &properties, const char *name)
{
    const auto found = properties.find(name);
    if (found == properties.end() || found->second.isEmpty())
        return std::nullopt;
    return toQString(found->second.front());
}

} // namespace

Items read(const QByteArray &nativePath)
{
    static std::once_flag silenced;
    // TagLib keeps the bare pointer for the whole process, so the listener is static; call_once
    // lets several threads make their first read together.
    std::call_once(silenced, [] {
        static SilentListener listener;
        TagLib::setDebugListener(&listener);
    });

    Items items;
    // Pipes and devices would block or never end: only regular files are read.
    const auto status = FileStatus::read(nativePath);
    if (!status || !status->isRegularFile)
        return items;
    // The false skips the audio properties (length, bit rate), which nothing here uses.
    TagLib::FileRef ref(nativePath.constData(), false);
    if (ref.isNull() || !ref.tag())
        return items;

    const TagLib::Tag *tag = ref.tag();
    items.title = commonText(tag->title());
    items.artist = commonText(tag->artist());
    items.album = commonText(tag->album());
    items.genre = commonText(tag->genre());

    if (const TagLib::ID3v2::Tag *id3 = id3v2Tag(ref.file())) {
        items.id3TrackNumber = frameText(*id3, "TRCK");
        items.id3PartOfSet = frameText(*id3, "TPOS");
        // TagLib reads an older tag's TYER as TDRC.
        const std::optional<QString> tdrc = frameText(*id3, "TDRC");
        if (id3->header()->majorVersion() < 4)
            items.id3Year = tdrc;
        else
            items.id3RecordingTime = tdrc;
        items.creationDate = tdrc;
    } else if (auto *mp4File = dynamic_cast<TagLib::MP4::File *>(ref.file())) {
        // In the date key, octal 251 is the Latin-1 byte of the "©" sign. Several date values are
        // joined into one text.
        if (const TagLib::MP4::Tag *mp4 = mp4File->tag()) {
            items.itunesTrackNumber = pairText(*mp4, "trkn");
            items.itunesDiscNumber = pairText(*mp4, "disk");
            if (mp4->contains("\251day"))
                items.creationDate = toQString(mp4->item("\251day").toStringList().toString());
        }
    } else {
        const TagLib::PropertyMap properties = ref.file()->properties();
        items.propertyTrackNumber = firstProperty(properties, "TRACKNUMBER");
        items.propertyDiscNumber = firstProperty(properties, "DISCNUMBER");
        items.creationDate = firstProperty(properties, "DATE");
    }
    return items;
}

} // namespace MusicTags
