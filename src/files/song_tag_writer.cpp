#include "files/song_tag_writer.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#include <taglib/tbytevector.h>
#include <taglib/tfilestream.h>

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

// Where the audio lies. False when a tag sits where this cannot replace it (an ID3v2 tag
// that does not start the file) or the tags overlap (a damaged file).
bool FindAudio(int fd, TagLib::MPEG::File& file, AudioRange& range)
{
    char head[10] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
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
bool ChecksOut(int fd, const TagLib::ByteVector& rendered, AudioRange audio,
               const SongTags& tags, bool withPicture)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size != static_cast<off_t>(rendered.size()) + audio.Size())
        return false;
    TagLib::FileStream stream(::dup(fd), true);
    TagLib::MPEG::File reread(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    TagLib::ID3v2::Tag* tag = reread.ID3v2Tag();
    if (!reread.isValid() || !reread.hasID3v2Tag() || reread.hasID3v1Tag() || !tag
        || tag->header()->majorVersion() != 3
        || tag->header()->completeTagSize() != rendered.size())
        return false;
    if ((!tags.title.empty() && tag->title() != TagText(tags.title))
        || (!tags.artist.empty() && tag->artist() != TagText(tags.artist))
        || (!tags.album.empty() && tag->album() != TagText(tags.album)))
        return false;
    return !withPicture || !tag->frameList("APIC").isEmpty();
}

// The served file, open for reading and parsed by TagLib, which never writes to it: the
// tagged file is the tag TagLib renders followed by the served audio, copied as it is.
class ServedSong {
public:
    explicit ServedSong(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)),
          m_stream(m_fd.Get() < 0 ? -1 : ::dup(m_fd.Get()), true),
          m_file(&m_stream, TagLib::ID3v2::FrameFactory::instance(), true,
                 TagLib::MPEG::Properties::Fast)
    {
        m_taggable = m_fd.Get() >= 0 && ::fstat(m_fd.Get(), &m_info) == 0 && S_ISREG(m_info.st_mode)
            && IsMpegAudio(m_file) && FindAudio(m_fd.Get(), m_file, m_audio);
    }

    bool Taggable() const { return m_taggable; }
    int Fd() const { return m_fd.Get(); }
    mode_t Mode() const { return m_info.st_mode & 07777; }
    AudioRange Audio() const { return m_audio; }
    TagLib::MPEG::File& File() { return m_file; }

private:
    UniqueFd m_fd;
    TagLib::FileStream m_stream;
    TagLib::MPEG::File m_file;
    struct stat m_info {};
    AudioRange m_audio;
    bool m_taggable = false;
};

// Writes the new tag and the served audio into a hidden sibling of `path` created for this
// call, checks it, then moves it over `path`. A full disk or any other failure removes the
// sibling and leaves `path` alone.
bool ReplaceWithTagged(const std::string& path, const ServedSong& served,
                       const TagLib::ByteVector& rendered, const SongTags& tags, bool withPicture)
{
    // A short name of its own, so a song name near the length limit still has a sibling.
    const size_t slash = path.rfind('/');
    std::string temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1))
        + ".zevo-tags-XXXXXX";
    UniqueFd copy(::mkostemp(temp.data(), O_CLOEXEC));
    if (copy.Get() < 0)
        return false;
    const bool written = ::fchmod(copy.Get(), served.Mode()) == 0
        && WriteAll(copy.Get(), rendered.data(), rendered.size())
        && CopyRange(served.Fd(), copy.Get(), served.Audio())
        && ChecksOut(copy.Get(), rendered, served.Audio(), tags, withPicture);
    const bool closed = copy.Close();
    if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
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

    TagLib::ID3v2::Tag* tag = served.File().ID3v2Tag(true);
    SetTexts(*tag, tags);
    if (withPicture)
        SetCover(*tag, tags.picture, mimeType);
    // An ID3v1 tag cannot hold these texts (Latin-1, 30 bytes): players would show its
    // older title beside ours, so it is left out of the copy.
    const TagLib::ByteVector rendered = tag->render(TagLib::ID3v2::v3);
    if (!ReplaceWithTagged(path, served, rendered, tags, withPicture))
        return TagWriteResult::Failed;
    return TagWriteResult::Tagged;
}

} // namespace zevo
