#include "files/song_tag_writer.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#include <taglib/tbytevector.h>

#include "files/file_window_stream.h"
#include "text/codepage.h"
#include "web/unique_fd.h"

namespace zevo {
namespace {

constexpr long kId3v1Size = 128;

// The part of the served file that tagging keeps byte for byte: everything between a
// leading ID3v2 tag and a trailing ID3v1 tag.
struct AudioRange {
    off_t begin = 0;
    off_t end = 0;
    off_t Size() const { return end - begin; }
};

// Copies `range` of `from` to the end of `to`, in the kernel where it can.
bool CopyRange(int from, int to, AudioRange range)
{
    off_t at = range.begin;
    while (at < range.end) {
        const ssize_t n = ::copy_file_range(from, &at, to, nullptr,
                                            static_cast<size_t>(range.end - at), 0);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EXDEV && errno != ENOSYS && errno != EINVAL
                       && errno != EOPNOTSUPP))
            return false;
        // File systems that cannot copy between these files: through a buffer.
        char buffer[1 << 16];
        while (at < range.end) {
            const ssize_t got = ::pread(from, buffer,
                                        static_cast<size_t>(std::min<off_t>(sizeof buffer, range.end - at)), at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || !WriteAll(to, buffer, static_cast<size_t>(got)))
                return false;
            at += got;
        }
    }
    return true;
}

// MPEG audio of layer I to III with at least one frame TagLib recognises.
bool IsMpegAudio(TagLib::MPEG::File& file)
{
    const TagLib::MPEG::Properties* audio = file.audioProperties();
    return file.isValid() && audio && audio->layer() >= 1 && audio->layer() <= 3
        && audio->sampleRate() > 0 && file.firstFrameOffset() >= 0;
}

// Where the audio lies in the served file that starts at `offset` of `fd`, counted from
// there. False when a tag sits where this cannot replace it (an ID3v2 tag that does not
// start the file) or the tags overlap (a damaged file).
bool FindAudio(int fd, off_t offset, TagLib::MPEG::File& file, AudioRange& range)
{
    char head[10] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, offset);
    const TagLib::ByteVector header(head, got > 0 ? static_cast<unsigned int>(got) : 0);
    range.begin = 0;
    if (header.startsWith(TagLib::ID3v2::Header::fileIdentifier()))
        range.begin = TagLib::ID3v2::Header(header).completeTagSize();
    else if (file.hasID3v2Tag())
        return false;
    range.end = file.length();
    if (file.hasID3v1Tag())
        range.end -= kId3v1Size;
    return range.begin <= range.end;
}

TagLib::String TagText(const Text& gbk)
{
    return TagLib::String(GbkToUtf8(gbk), TagLib::String::UTF8);
}

void SetTexts(TagLib::ID3v2::Tag& tag, const SongTags& tags)
{
    if (!tags.title.empty())
        tag.setTitle(TagText(tags.title));
    if (!tags.artist.empty())
        tag.setArtist(TagText(tags.artist));
    if (!tags.album.empty())
        tag.setAlbum(TagText(tags.album));
}

// The picture becomes the one front cover; the file's other pictures stay.
void SetCover(TagLib::ID3v2::Tag& tag, const Bytes& picture, const std::string& mimeType)
{
    const TagLib::ID3v2::FrameList pictures = tag.frameList("APIC");
    for (TagLib::ID3v2::Frame* frame : pictures) {
        auto* existing = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (existing && existing->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            tag.removeFrame(frame, true);
    }
    auto* cover = new TagLib::ID3v2::AttachedPictureFrame;
    cover->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    cover->setMimeType(TagLib::String(mimeType, TagLib::String::Latin1));
    cover->setPicture(TagLib::ByteVector(picture.data(), static_cast<unsigned int>(picture.size())));
    tag.addFrame(cover);
}

// The written copy is the new tag and the served audio, reads back as an ID3v2.3 tag with
// our texts, and has no ID3v1 tag behind it.
bool ChecksOut(int fd, off_t tagSize, AudioRange audio, const SongTags& tags, bool withPicture)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size != tagSize + audio.Size())
        return false;
    FileWindowStream stream(fd, 0);
    TagLib::MPEG::File reread(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    TagLib::ID3v2::Tag* tag = reread.ID3v2Tag();
    if (!reread.isValid() || !reread.hasID3v2Tag() || reread.hasID3v1Tag() || !tag
        || tag->header()->majorVersion() != 3
        || tag->header()->completeTagSize() != static_cast<unsigned int>(tagSize))
        return false;
    if ((!tags.title.empty() && tag->title() != TagText(tags.title))
        || (!tags.artist.empty() && tag->artist() != TagText(tags.artist))
        || (!tags.album.empty() && tag->album() != TagText(tags.album)))
        return false;
    return !withPicture || !tag->frameList("APIC").isEmpty();
}

// The served file, open for reading and parsed by TagLib, which never writes to it: the
// tagged file is the tag TagLib renders followed by the served audio, copied as it is.
// The served bytes start at `offset` of the file (room left in front by the download).
class ServedSong {
public:
    explicit ServedSong(const std::string& path, off_t offset = 0)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)),
          m_offset(offset),
          m_stream(m_fd.Get(), offset),
          m_file(&m_stream, TagLib::ID3v2::FrameFactory::instance(), true,
                 TagLib::MPEG::Properties::Fast)
    {
        m_taggable = m_fd.Get() >= 0 && ::fstat(m_fd.Get(), &m_info) == 0 && S_ISREG(m_info.st_mode)
            && m_info.st_size > offset && IsMpegAudio(m_file)
            && FindAudio(m_fd.Get(), offset, m_file, m_audio);
    }

    bool Taggable() const { return m_taggable; }
    int Fd() const { return m_fd.Get(); }
    mode_t Mode() const { return m_info.st_mode & 07777; }
    // Counted from the start of the served bytes.
    AudioRange Audio() const { return m_audio; }
    // Where the audio lies in the file on disk.
    AudioRange AudioOnDisk() const { return {m_audio.begin + m_offset, m_audio.end + m_offset}; }
    TagLib::MPEG::File& File() { return m_file; }

private:
    UniqueFd m_fd;
    off_t m_offset = 0;
    FileWindowStream m_stream;
    TagLib::MPEG::File m_file;
    struct stat m_info {};
    AudioRange m_audio;
    bool m_taggable = false;
};

// A hidden sibling of `path` created for this call, with a short name of its own so a song
// name near the length limit still has one.
std::string SiblingPattern(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1))
        + ".zevo-tags-XXXXXX";
}

// Fills a hidden sibling of `path` created for this call (mode `mode`) through `fill`,
// then moves it over `path`. A full disk or any other failure removes the sibling and
// leaves `path` alone.
template <class Fill>
bool ReplaceThroughSibling(const std::string& path, mode_t mode, Fill fill)
{
    std::string temp = SiblingPattern(path);
    UniqueFd copy(::mkostemp(temp.data(), O_CLOEXEC));
    if (copy.Get() < 0)
        return false;
    const bool written = ::fchmod(copy.Get(), mode) == 0 && fill(copy.Get());
    const bool closed = copy.Close();
    if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// The new tag and the served audio, checked, replace `path`.
bool ReplaceWithTagged(const std::string& path, const ServedSong& served,
                       const TagLib::ByteVector& rendered, const SongTags& tags, bool withPicture)
{
    return ReplaceThroughSibling(path, served.Mode(), [&](int copy) {
        return WriteAll(copy, rendered.data(), rendered.size())
            && CopyRange(served.Fd(), copy, served.AudioOnDisk())
            && ChecksOut(copy, static_cast<off_t>(rendered.size()), served.Audio(), tags,
                         withPicture);
    });
}

bool PreadAll(int fd, std::string& into, AudioRange range)
{
    into.assign(static_cast<size_t>(std::max<off_t>(0, range.Size())), '\0');
    size_t got = 0;
    while (got < into.size()) {
        const ssize_t n = ::pread(fd, into.data() + got, into.size() - got,
                                  range.begin + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// The merged tag: the served file's own frames, our texts, our cover as the one front
// cover. An ID3v1 tag cannot hold these texts (Latin-1, 30 bytes): players would show its
// older title beside ours, so it is left out of the result.
TagLib::ByteVector RenderTag(ServedSong& served, const SongTags& tags, const std::string& mimeType)
{
    TagLib::ID3v2::Tag* tag = served.File().ID3v2Tag(true);
    SetTexts(*tag, tags);
    if (!mimeType.empty())
        SetCover(*tag, tags.picture, mimeType);
    return tag->render(TagLib::ID3v2::v3);
}

// `rendered` grown to `size` bytes with padding (zeros after the frames, counted in the
// tag's size), so that the audio behind it stays where it lies.
TagLib::ByteVector PaddedTag(const TagLib::ByteVector& rendered, off_t size)
{
    TagLib::ByteVector padded = rendered;
    padded.resize(static_cast<unsigned int>(size), '\0');
    const unsigned int tagSize = static_cast<unsigned int>(size) - TagLib::ID3v2::Header::size();
    const TagLib::ByteVector sizeField = TagLib::ID3v2::SynchData::fromUInt(tagSize);
    // The size field follows "ID3", the version and the flags.
    std::copy(sizeField.begin(), sizeField.end(), padded.begin() + 6);
    return padded;
}

enum class InPlace { Written, Untouched, Broken };

// Writes `tag` over the room in front of the served file and its own leading tag, drops a
// trailing ID3v1 tag and checks the result. On failure the served bytes are put back, so
// the file holds the room followed by the served bytes again; Broken when even that fails.
InPlace WriteTagInPlace(const std::string& path, const ServedSong& served,
                        const TagLib::ByteVector& tag, const SongTags& tags, bool withPicture)
{
    const AudioRange audio = served.AudioOnDisk();
    const off_t gap = static_cast<off_t>(tag.size()) - served.Audio().begin;
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    struct stat info {};
    std::string servedTag;
    std::string servedTail;
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0
        || !PreadAll(fd.Get(), servedTag, {gap, audio.begin})
        || !PreadAll(fd.Get(), servedTail, {audio.end, info.st_size}))
        return InPlace::Untouched;
    // The room first: a full disk refuses its blocks before a served byte is overwritten.
    if (!WriteAll(fd.Get(), tag.data(), static_cast<size_t>(gap), 0))
        return InPlace::Untouched;
    if (WriteAll(fd.Get(), tag.data() + gap, servedTag.size(), gap)
        && ::ftruncate(fd.Get(), audio.end) == 0
        && ChecksOut(fd.Get(), static_cast<off_t>(tag.size()), served.Audio(), tags, withPicture)
        && fd.Close())
        return InPlace::Written;
    UniqueFd again(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    const bool restored = again.Get() >= 0
        && WriteAll(again.Get(), servedTag.data(), servedTag.size(), gap)
        && WriteAll(again.Get(), servedTail.data(), servedTail.size(), audio.end)
        && again.Close();
    return restored ? InPlace::Untouched : InPlace::Broken;
}

// Turns the room followed by the served bytes into the served bytes alone: the room is cut
// out where the file system can do it without moving data, else the served bytes are
// copied into a hidden sibling that replaces the file.
bool DropLeadingGap(const std::string& path, off_t gap)
{
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    struct stat info {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || info.st_size < gap)
        return false;
    if (info.st_size > gap && ::fallocate(fd.Get(), FALLOC_FL_COLLAPSE_RANGE, 0, gap) == 0)
        return fd.Close();
    return ReplaceThroughSibling(path, info.st_mode & 07777, [&](int copy) {
        return CopyRange(fd.Get(), copy, {gap, info.st_size});
    });
}

// Tags the served file behind the room of `gap` bytes. Tagged: the file is the tag and
// the served audio. Otherwise the file is still the room followed by the served bytes, or,
// when that could not be kept, Broken.
TagWriteResult TagBehindGap(const std::string& path, off_t gap, const SongTags& tags)
{
    const std::string mimeType = PictureMimeType(tags.picture);
    if (tags.title.empty() && tags.artist.empty() && tags.album.empty() && mimeType.empty())
        return TagWriteResult::Untouched;
    ServedSong served(path, gap);
    if (!served.Taggable())
        return TagWriteResult::Untouched;
    const TagLib::ByteVector rendered = RenderTag(served, tags, mimeType);
    const off_t room = gap + served.Audio().begin;
    if (static_cast<off_t>(rendered.size()) > room) {
        // Too large for the room: the audio is copied behind the tag after all.
        return ReplaceWithTagged(path, served, rendered, tags, !mimeType.empty())
            ? TagWriteResult::Tagged
            : TagWriteResult::Failed;
    }
    switch (WriteTagInPlace(path, served, PaddedTag(rendered, room), tags, !mimeType.empty())) {
    case InPlace::Written:
        return TagWriteResult::Tagged;
    case InPlace::Untouched:
        return TagWriteResult::Failed;
    case InPlace::Broken:
        break;
    }
    return TagWriteResult::Broken;
}

} // namespace

std::string PictureMimeType(const Bytes& picture)
{
    static constexpr char kJpeg[] = "\xFF\xD8\xFF";
    static constexpr char kPng[] = "\x89PNG\r\n\x1A\n";
    if (picture.starts_with(kJpeg))
        return "image/jpeg";
    if (picture.starts_with(kPng))
        return "image/png";
    return {};
}

bool IsTaggableSong(const std::string& path)
{
    return ServedSong(path).Taggable();
}

TagWriteResult WriteSongTags(const std::string& path, const SongTags& tags)
{
    const std::string mimeType = PictureMimeType(tags.picture);
    const bool withPicture = !mimeType.empty();
    if (tags.title.empty() && tags.artist.empty() && tags.album.empty() && !withPicture)
        return TagWriteResult::Untouched;
    ServedSong served(path);
    if (!served.Taggable())
        return TagWriteResult::Untouched;
    const TagLib::ByteVector rendered = RenderTag(served, tags, mimeType);
    if (!ReplaceWithTagged(path, served, rendered, tags, withPicture))
        return TagWriteResult::Failed;
    return TagWriteResult::Tagged;
}

TagWriteResult WriteSongTagsBehindGap(const std::string& path, long long gap, const SongTags& tags)
{
    if (gap <= 0)
        return WriteSongTags(path, tags);
    const TagWriteResult result = TagBehindGap(path, static_cast<off_t>(gap), tags);
    if (result == TagWriteResult::Tagged || result == TagWriteResult::Broken)
        return result;
    return DropLeadingGap(path, static_cast<off_t>(gap)) ? result : TagWriteResult::Broken;
}

} // namespace zevo
