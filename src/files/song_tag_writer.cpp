#include "files/song_tag_writer.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#include <taglib/tbytevector.h>
#include <taglib/tbytevectorstream.h>

#include "text/codepage.h"

namespace zevo {
namespace {

// A song is tagged in memory; anything larger is no song and is left as served.
constexpr off_t kMaxTaggedFile = off_t{256} << 20;
constexpr unsigned int kId3v1Size = 128;

// Closes a descriptor on every path.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    // Closes now; false when the close reports a failed write.
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// The whole file when it is a regular file within the size limit; its mode too.
bool ReadSongFile(const std::string& path, TagLib::ByteVector& bytes, mode_t& mode)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size > kMaxTaggedFile)
        return false;
    mode = info.st_mode & 07777;
    bytes.resize(static_cast<unsigned int>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const TagLib::ByteVector& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes `bytes` into a hidden sibling of `path` created for this call, then moves it over
// `path`. A full disk or any other failure removes the sibling and leaves `path` alone.
bool ReplaceFileWith(const std::string& path, const TagLib::ByteVector& bytes, mode_t mode)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "." + base + ".tags-XXXXXX";
    FileDescriptor file(::mkostemp(temp.data(), O_CLOEXEC));
    if (file.Get() < 0)
        return false;
    struct stat info {};
    const bool written = ::fchmod(file.Get(), mode) == 0 && WriteAll(file.Get(), bytes)
        && ::fstat(file.Get(), &info) == 0 && info.st_size == static_cast<off_t>(bytes.size());
    const bool closed = file.Close();
    if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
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

// The audio between a leading ID3v2 tag and a trailing ID3v1 tag: what tagging must keep
// byte for byte. False when the tags overlap (a damaged file).
bool FindAudio(const TagLib::ByteVector& bytes, bool hasId3v1, unsigned int& begin,
               unsigned int& end)
{
    begin = 0;
    if (bytes.startsWith(TagLib::ID3v2::Header::fileIdentifier()))
        begin = TagLib::ID3v2::Header(bytes.mid(0, TagLib::ID3v2::Header::size())).completeTagSize();
    end = bytes.size();
    if (hasId3v1) {
        if (end < kId3v1Size)
            return false;
        end -= kId3v1Size;
    }
    return begin <= end;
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

// The tagged bytes keep the served audio exactly and read back as an ID3v2.3 tag without
// an ID3v1 tag beside it.
bool ChecksOut(const TagLib::ByteVector& served, unsigned int audioBegin, unsigned int audioEnd,
               const TagLib::ByteVector& tagged, const SongTags& tags, bool withPicture)
{
    if (!tagged.startsWith(TagLib::ID3v2::Header::fileIdentifier()))
        return false;
    const TagLib::ID3v2::Header header(tagged.mid(0, TagLib::ID3v2::Header::size()));
    const unsigned int tagEnd = header.completeTagSize();
    const unsigned int audioSize = audioEnd - audioBegin;
    if (header.majorVersion() != 3 || tagEnd > tagged.size() || tagged.size() - tagEnd != audioSize
        || std::memcmp(tagged.data() + tagEnd, served.data() + audioBegin, audioSize) != 0)
        return false;

    TagLib::ByteVectorStream stream(tagged);
    TagLib::MPEG::File reread(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    TagLib::ID3v2::Tag* tag = reread.ID3v2Tag();
    if (!reread.isValid() || !reread.hasID3v2Tag() || reread.hasID3v1Tag() || !tag)
        return false;
    if ((!tags.title.empty() && tag->title() != TagText(tags.title))
        || (!tags.artist.empty() && tag->artist() != TagText(tags.artist))
        || (!tags.album.empty() && tag->album() != TagText(tags.album)))
        return false;
    return !withPicture || !tag->frameList("APIC").isEmpty();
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

TagWriteResult WriteSongTags(const std::string& path, const SongTags& tags)
{
    const std::string mimeType = PictureMimeType(tags.picture);
    const bool withPicture = !mimeType.empty();
    if (tags.title.empty() && tags.artist.empty() && tags.album.empty() && !withPicture)
        return TagWriteResult::Untouched;

    TagLib::ByteVector served;
    mode_t mode = 0644;
    if (!ReadSongFile(path, served, mode))
        return TagWriteResult::Untouched;

    // TagLib works on a copy in memory, so the file is never half rewritten.
    TagLib::ByteVectorStream stream(served);
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), true,
                            TagLib::MPEG::Properties::Fast);
    unsigned int audioBegin = 0;
    unsigned int audioEnd = 0;
    if (!IsMpegAudio(file) || !FindAudio(served, file.hasID3v1Tag(), audioBegin, audioEnd))
        return TagWriteResult::Untouched;

    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    SetTexts(*tag, tags);
    if (withPicture)
        SetCover(*tag, tags.picture, mimeType);
    // An ID3v1 tag cannot hold these texts (Latin-1, 30 bytes): players would show its
    // older title beside ours, so it goes.
    if (file.hasID3v1Tag() && !file.strip(TagLib::MPEG::File::ID3v1, true))
        return TagWriteResult::Failed;
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3,
                   TagLib::File::DoNotDuplicate))
        return TagWriteResult::Failed;

    const TagLib::ByteVector tagged = *stream.data();
    if (!ChecksOut(served, audioBegin, audioEnd, tagged, tags, withPicture)
        || !ReplaceFileWith(path, tagged, mode))
        return TagWriteResult::Failed;
    return TagWriteResult::Tagged;
}

} // namespace zevo
