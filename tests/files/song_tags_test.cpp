// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Tags of downloaded songs: what TagLib and an independent reader find in a tagged file,
// that the audio stays byte for byte, and that a file that cannot be tagged stays as served.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/relativevolumeframe.h>
#include <taglib/textidentificationframe.h>

#include "core/file_services.h"
#include "core/ini_file.h"
#include "files/song_download.h"
#include "files/song_tag_writer.h"
#include "files/song_tags.h"
#include "os/unique_fd.h"
#include "service/fake_music_media.h"
#include "song_files_fixture.h"
#include "support/raw_http_server.h"
#include "support/song_tag_reader.h"
#include "text/gbk.h"
#include "web/http_download.h"

namespace zevo::test {
namespace {

// MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, mono, 417 bytes) whose main data differ
// from frame to frame, so a shifted or dropped frame cannot compare equal.
std::string PatternedMp3(int frames)
{
    std::string out;
    for (int i = 0; i < frames; ++i) {
        std::string frame("\xFF\xFB\x90\xC4", 4);
        frame += std::string(17, '\0');
        frame += PatternBytes(417 - frame.size(), static_cast<unsigned>(i + 1));
        out += frame;
    }
    return out;
}

// `audio` with what `tag` writes into it through TagLib, as a service's own tagger would.
std::string TaggedByTagLib(const std::string& folder, const std::string& audio,
                           const std::function<void(TagLib::MPEG::File&)>& tag)
{
    const std::string path = folder + "/served.mp3";
    WriteFileBytes(path, audio);
    {
        TagLib::MPEG::File file(path.c_str(), false);
        tag(file);
    }
    const std::string bytes = ReadFileBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

// A served file that already carries an ID3v2.4 tag (title, genre, comment, a front and a
// back cover) and an ID3v1 tag, as TagLib writes them.
std::string ServedWithOwnTags(const std::string& folder, const std::string& audio)
{
    return TaggedByTagLib(folder, audio, [](TagLib::MPEG::File& file) {
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        tag->setTitle("Old title");
        tag->setArtist("Old artist");
        tag->setGenre("Pop");
        tag->setComment("from the service");
        for (const auto type : {TagLib::ID3v2::AttachedPictureFrame::FrontCover,
                                TagLib::ID3v2::AttachedPictureFrame::BackCover}) {
            auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
            picture->setType(type);
            picture->setMimeType("image/png");
            picture->setPicture(
                TagLib::ByteVector(SamplePng().data(), static_cast<unsigned>(SamplePng().size())));
            tag->addFrame(picture);
        }
        file.ID3v1Tag(true)->setTitle("Old title");
        EXPECT_TRUE(file.save(TagLib::MPEG::File::ID3v2 | TagLib::MPEG::File::ID3v1,
                              TagLib::File::StripNone, TagLib::ID3v2::v4));
    });
}

// The frames of a served tag that are the song's own: all but the title, artist, album and
// pictures, which tagging writes.
bool IsOwnFrame(const RawTagFrame& frame)
{
    return frame.id != "TIT2" && frame.id != "TPE1" && frame.id != "TALB" && frame.id != "APIC";
}

// The bytes of an ID3v2.3 frame: identifier, size, no flags, payload.
std::string V23Frame(const std::string& id, const std::string& payload)
{
    const auto size = static_cast<uint32_t>(payload.size());
    std::string frame = id;
    for (const int shift : {24, 16, 8, 0})
        frame += static_cast<char>((size >> shift) & 0xFF);
    return frame + std::string(2, '\0') + payload;
}

// `audio` behind an ID3v2.3 tag of `frames`, written byte for byte: TagLib cannot write the
// frames ID3v2.4 gave up.
std::string WithV23Tag(const std::string& audio, const std::vector<std::string>& frames)
{
    std::string body;
    for (const std::string& frame : frames)
        body += frame;
    std::string tag("ID3\x03\0\0", 6);
    for (const int shift : {21, 14, 7, 0})
        tag += static_cast<char>((body.size() >> shift) & 0x7F);
    return tag + body + audio;
}

// Frames of a v2.3 tag as a service writes them: the dates of v2.3 (TYER, TDAT, TIME,
// TORY), the frames v2.4 gave up (RVAD, EQUA, TRDA, TSIZ) and some TagLib keeps as they are.
std::vector<std::string> V23FramesOfAService()
{
    const std::string latin1(1, '\0');
    return {
        V23Frame("TIT2", latin1 + "Old title"),
        V23Frame("TPE1", latin1 + "Old artist"),
        V23Frame("TYER", latin1 + "2003"),
        V23Frame("TDAT", latin1 + "3107"),
        V23Frame("TIME", latin1 + "1200"),
        V23Frame("TORY", latin1 + "2001"),
        V23Frame("TRDA", latin1 + "July 31, 2003"),
        V23Frame("TSIZ", latin1 + "125100"),
        V23Frame("RVAD", std::string("\x03\x10\x01\x00\x01\x00\x7f\xff\x7f\xff", 10)),
        V23Frame("EQUA", std::string("\x10\x80\x64\x00\x20", 5)),
        V23Frame("IPLS", latin1 + "producer" + latin1 + "Someone"),
        V23Frame("TCON", latin1 + "Pop"),
        V23Frame("COMM", latin1 + "eng" + latin1 + "from the service"),
        V23Frame("TXXX", latin1 + "REPLAYGAIN_TRACK_GAIN" + latin1 + "-6.50 dB"),
        V23Frame("PRIV", std::string("kuwo\0\x01\x02\x03", 8)),
    };
}

// `audio` behind an ID3v2.4 tag with frames v2.3 has no place for (replay gain, release
// time, mood, set subtitle), as TagLib writes them.
std::string WithV24OnlyFrames(const std::string& folder, const std::string& audio)
{
    return TaggedByTagLib(folder, audio, [](TagLib::MPEG::File& file) {
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        tag->setTitle("Old title");
        auto* gain = new TagLib::ID3v2::RelativeVolumeFrame;
        gain->setIdentification("track");
        gain->setVolumeAdjustment(-6.5f, TagLib::ID3v2::RelativeVolumeFrame::MasterVolume);
        tag->addFrame(gain);
        for (const auto& [id, text] :
             {std::pair{"TDRL", "2003-07-31T12:00"}, std::pair{"TMOO", "calm"},
              std::pair{"TSST", "Side A"}, std::pair{"TDRC", "2003"}}) {
            auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF8);
            frame->setText(text);
            tag->addFrame(frame);
        }
        EXPECT_TRUE(
            file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4));
    });
}

// mid3v2 (an independent ID3 reader) lists 晴天 / 周杰伦 / 叶惠美 and `png` as front cover.
void ExpectMid3v2Sees(const std::string& path, const std::string& png)
{
    const std::string command = "PYTHONIOENCODING=utf-8 mid3v2 -l '" + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << output;
    for (const std::string& line : std::vector<std::string>{
             "IDv2 tag info", "TIT2=晴天", "TPE1=周杰伦", "TALB=叶惠美",
             "APIC=cover front,  (image/png, " + std::to_string(png.size()) + " bytes)"}) {
        EXPECT_NE(output.find(line), std::string::npos) << "missing " << line << " in\n" << output;
    }
}

bool HaveMid3v2()
{
    return std::system("command -v mid3v2 >/dev/null 2>&1") == 0;
}

// The size of the leading ID3v2 tag of `bytes`; 0 without one.
size_t LeadingTagSize(const std::string& bytes)
{
    return bytes.size() - AfterLeadingTag(bytes).size();
}

class SongTagsTest : public SongFilesTest {
protected:
    // A complete download of `served` in SaveFolder, as the transfer leaves it.
    std::unique_ptr<PartialFile> Served(const std::string& served)
    {
        auto file = std::make_unique<PartialFile>(FilePath(m_saveDir));
        EXPECT_TRUE(file->Valid());
        EXPECT_TRUE(WriteAll(file->Fd(), served.data(), served.size()));
        return file;
    }

    // Tags `served` as a download does: with the texts of its row and the artist picture
    // its address answers with, here `tags.picture`.
    TaggedSong Tag(const PartialFile& served, const SongTags& tags)
    {
        m_songs.ClearRows();
        const int row = AddSelectedRow(tags.title, tags.artist, "MUSIC_7", "");
        m_songs.SetCell(row, kColumnAlbum, tags.album);
        m_songs.SetCell(row, kColumnPicture,
                        tags.picture.empty() ? "" : "http://127.0.0.1:9/a.jpg");
        m_system.httpReadBoundedFile = [picture = tags.picture](const Text&, size_t, long) {
            return picture;
        };
        return TagDownloadedSong(m_context, m_songs.SelectedRowRef(), served, FilePath(m_saveDir));
    }

    // `file`'s entry in TreeEntries.
    static std::string Entry(const PartialFile& file)
    {
        return "save/" + file.Path().LastName().Native();
    }

    const std::string m_audio = PatternedMp3(120);
};

TEST_F(SongTagsTest, TextsAndCoverReadBackAndAudioIsKept)
{
    struct Case {
        const char* what;
        const char* title; // UTF-8, converted to GBK for the row
        const char* artist;
        const char* album;
        std::string picture;
        const char* mimeType; // nullptr: no picture expected
    };
    const Case cases[] = {
        {"chinese with jpeg", "晴天", "周杰伦", "叶惠美", SampleJpeg(), "image/jpeg"},
        {"png cover", "Blue Moon", "Ella Fitzgerald", "Songbook", SamplePng(), "image/png"},
        // The search turns a character GBK lacks into "?", the clean-up that into a space;
        // either reaches the tag as the row holds it.
        {"name gbk lacked", "Smile ", "Beyonc? ", "A/B?", SampleJpeg(), "image/jpeg"},
        {"no picture", "七里香", "周杰伦", "七里香", "", nullptr},
        {"picture not an image", "七里香", "周杰伦", "", "<html>404</html>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto served = Served(m_audio);
        EXPECT_TRUE(StartsLikeMp3(served->Fd()));
        const SongTags tags{Gbk(c.title), Gbk(c.artist), Gbk(c.album), c.picture};
        const TaggedSong song = Tag(*served, tags);
        ASSERT_EQ(song.result, TagWriteResult::Tagged);
        const std::string path = song.file->Path().Native();

        const std::string tagged = ReadFileBytes(path);
        EXPECT_TRUE(AfterLeadingTag(tagged) == m_audio) << "audio changed";
        const SongTagReadBack back = ReadSongTags(path);
        EXPECT_EQ(back.version, 3u);
        EXPECT_FALSE(back.hasId3v1);
        EXPECT_EQ(back.title, c.title);
        EXPECT_EQ(back.artist, c.artist);
        EXPECT_EQ(back.album, c.album);
        if (c.mimeType) {
            ASSERT_EQ(back.pictures.size(), 1u);
            EXPECT_EQ(back.pictures[0].type, TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            EXPECT_EQ(back.pictures[0].mimeType, c.mimeType);
            EXPECT_TRUE(back.pictures[0].data == c.picture) << "picture bytes changed";
        } else {
            EXPECT_TRUE(back.pictures.empty());
        }
        struct stat info = {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644u) << "the song keeps the mode of the download";
    }
    EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save"})) << "no helper file is left";
}

TEST_F(SongTagsTest, OwnTagsOfServedFileStayAndId3v1Goes)
{
    const std::string served = ServedWithOwnTags(m_saveDir, m_audio);
    ASSERT_EQ(served.compare(served.size() - 128, 3, "TAG"), 0) << "fixture has an ID3v1 tag";
    const auto file = Served(served);

    const TaggedSong song = Tag(*file, {Gbk("晴天"), Gbk("周杰伦"), "", SampleJpeg()});
    ASSERT_EQ(song.result, TagWriteResult::Tagged);
    const std::string path = song.file->Path().Native();
    const std::string tagged = ReadFileBytes(path);
    EXPECT_TRUE(AfterLeadingTag(tagged) == m_audio) << "audio changed";
    const SongTagReadBack back = ReadSongTags(path);
    EXPECT_EQ(back.version, 4u) << "the served tag keeps its version";
    EXPECT_FALSE(back.hasId3v1) << "a second, older title would stay behind";
    EXPECT_EQ(back.title, "晴天");
    EXPECT_EQ(back.artist, "周杰伦");
    EXPECT_EQ(back.album, "") << "no album in the row: nothing written";
    EXPECT_EQ(back.genre, "Pop");
    EXPECT_EQ(back.comment, "from the service");
    ASSERT_EQ(back.pictures.size(), 2u);
    int front = 0;
    for (const TagPicture& picture : back.pictures) {
        if (picture.type == TagLib::ID3v2::AttachedPictureFrame::FrontCover) {
            ++front;
            EXPECT_TRUE(picture.data == SampleJpeg()) << "the served front cover is replaced";
        } else {
            EXPECT_EQ(picture.type, TagLib::ID3v2::AttachedPictureFrame::BackCover);
            EXPECT_TRUE(picture.data == SamplePng());
        }
    }
    EXPECT_EQ(front, 1);
}

// A v2.4 tag with no frame of its own (only padding, as some encoders leave) keeps nothing
// that v2.3 could not hold: the song gets the v2.3 tag every player reads.
TEST_F(SongTagsTest, AnEmptyV24TagGivesWayToV23)
{
    const std::string served =
        std::string("ID3\x04\0\0\0\0\x08\0", 10) + std::string(1024, '\0') + m_audio;
    const auto file = Served(served);
    const TaggedSong song = Tag(*file, {Gbk("晴天"), Gbk("周杰伦"), "", SampleJpeg()});
    ASSERT_EQ(song.result, TagWriteResult::Tagged);
    const std::string path = song.file->Path().Native();
    EXPECT_EQ(ReadSongTags(path).version, 3u);
    EXPECT_TRUE(AfterLeadingTag(ReadFileBytes(path)) == m_audio) << "audio changed";
}

// A frame of the song's own that the tag would not hold again (a v2.3 date without its
// year, which TagLib leaves out) keeps the song as served rather than losing the frame.
TEST_F(SongTagsTest, AFrameTheMergedTagWouldLoseKeepsTheSongAsServed)
{
    const std::string served =
        WithV23Tag(m_audio, {V23Frame("TIT2", std::string(1, '\0') + "Old title"),
                             V23Frame("TDAT", std::string(1, '\0') + "3107")});
    const auto file = Served(served);
    EXPECT_EQ(Tag(*file, {Gbk("晴天"), Gbk("周杰伦"), "", SampleJpeg()}).result,
              TagWriteResult::Failed);
    EXPECT_TRUE(ReadFileBytes(file->Path().Native()) == served);
    EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", Entry(*file)}));
}

TEST_F(SongTagsTest, FileThatIsNoMp3IsKeptAsServed)
{
    std::string damagedTag = "ID3\x03";
    damagedTag += std::string("\0\0\x7F\x7F\x7F\x7F", 6) + "abc";
    const std::pair<const char*, std::string> bodies[] = {
        {"empty", ""},
        {"html error page", "<html><body>403 Forbidden</body></html>"},
        {"aac", SilentAac(1.0)},
        {"text", PatternBytes(50000)},
        {"binary", BinaryPatternBytes(50000, 3)},
        {"tag header only", damagedTag},
    };
    for (const auto& [what, body] : bodies) {
        SCOPED_TRACE(what);
        const auto file = Served(body);
        EXPECT_FALSE(StartsLikeMp3(file->Fd()));
        EXPECT_NE(Tag(*file, {Gbk("晴天"), Gbk("周杰伦"), Gbk("叶惠美"), SampleJpeg()}).result,
                  TagWriteResult::Tagged);
        EXPECT_TRUE(ReadFileBytes(file->Path().Native()) == body);
    }
    EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save"}));
}

// The song is tagged under a short hidden name of its own and only then moved: a song file
// name at the length limit is tagged too.
TEST_F(SongTagsTest, NameAtTheLengthLimitIsTaggedToo)
{
    const std::string singer(255 - std::string(" - 晴天.mp3").size(), 'n');
    const std::string name = singer + " - 晴天.mp3";
    ASSERT_EQ(name.size(), 255u);
    m_system.downloadToFile = [this](const Text&, int fd, const DownloadProgress&) {
        const bool written = WriteAll(fd, m_audio.data(), m_audio.size());
        return DownloadOutcome{written, written, 200, static_cast<long long>(m_audio.size())};
    };
    AddSelectedRow(Gbk("晴天"), singer, "MUSIC_7", "http://127.0.0.1:9/song.mp3");
    DownloadSong(m_context);
    const std::string path = m_saveDir + "/" + name;
    EXPECT_EQ(ReadSongTags(path).title, "晴天");
    EXPECT_TRUE(AfterLeadingTag(ReadFileBytes(path)) == m_audio);
    EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", "save/" + name}));
}

TEST_F(SongTagsTest, NothingToWriteLeavesFileAlone)
{
    const auto file = Served(m_audio);
    EXPECT_EQ(Tag(*file, {"", "", "", ""}).result, TagWriteResult::Untouched);
    EXPECT_EQ(Tag(*file, {"", "", "", "GIF89a"}).result, TagWriteResult::Untouched);
    EXPECT_TRUE(ReadFileBytes(file->Path().Native()) == m_audio);
}

// Restores the file size limit and SIGXFSZ at the end of a test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedSignal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_savedSignal);
    }
    bool Set() const { return m_set; }

private:
    rlimit m_saved{};
    sighandler_t m_savedSignal = SIG_DFL;
    bool m_set = false;
};

TEST_F(SongTagsTest, WriteFailureKeepsServedFile)
{
    // A full disk: the tagged copy cannot be written past the served file's size.
    const std::string served = ServedWithOwnTags(m_saveDir, m_audio);
    const auto file = Served(served);
    {
        FileSizeLimit limit(served.size() / 2);
        ASSERT_TRUE(limit.Set());
        EXPECT_EQ(Tag(*file, {Gbk("晴天"), Gbk("周杰伦"), "", SampleJpeg()}).result,
                  TagWriteResult::Failed);
    }
    EXPECT_TRUE(ReadFileBytes(file->Path().Native()) == served);
    EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", Entry(*file)}))
        << "the half-written copy is removed";
}

TEST_F(SongTagsTest, ServedTagsAndLargeCoversAreMergedInFront)
{
    const std::string ownTags = ServedWithOwnTags(m_saveDir, m_audio);
    const std::string bigCover = SamplePng() + BinaryPatternBytes(40000, 5);
    const SongTags full{Gbk("晴天"), Gbk("周杰伦"), Gbk("叶惠美"), SamplePng()};
    const struct {
        const char* what;
        std::string served;
        SongTags tags;
    } cases[] = {
        {"texts and cover", m_audio, full},
        {"texts without cover", m_audio, {Gbk("晴天"), Gbk("周杰伦"), Gbk("叶惠美"), ""}},
        {"served v2.4 and v1 tags", ownTags, full},
        {"large cover", m_audio, {Gbk("晴天"), Gbk("周杰伦"), Gbk("叶惠美"), bigCover}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = Served(c.served);
        const TaggedSong song = Tag(*file, c.tags);
        ASSERT_EQ(song.result, TagWriteResult::Tagged);
        const std::string path = song.file->Path().Native();

        EXPECT_TRUE(AfterLeadingTag(ReadFileBytes(path)) == m_audio) << "audio changed";
        const size_t servedTag = LeadingTagSize(c.served);
        const SongTagReadBack back = ReadSongTags(path);
        EXPECT_EQ(back.version, servedTag > 0 ? 4u : 3u) << "a served v2.4 tag stays one";
        EXPECT_FALSE(back.hasId3v1);
        EXPECT_EQ(back.title, "晴天");
        EXPECT_EQ(back.artist, "周杰伦");
        EXPECT_EQ(back.album, "叶惠美");
        int front = 0;
        for (const TagPicture& picture : back.pictures) {
            if (picture.type == TagLib::ID3v2::AttachedPictureFrame::FrontCover) {
                ++front;
                EXPECT_TRUE(picture.data == c.tags.picture) << "front cover";
            }
        }
        EXPECT_EQ(front, c.tags.picture.empty() ? 0 : 1);
        if (servedTag > 0) {
            EXPECT_EQ(back.genre, "Pop");
            EXPECT_EQ(back.pictures.size(), 2u) << "the served back cover stays";
        }
        // (Beside the served back cover mid3v2 words the front one differently.)
        if (HaveMid3v2() && c.tags.picture == SamplePng() && servedTag == 0)
            ExpectMid3v2Sees(path, SamplePng());
        EXPECT_EQ(TreeEntries(),
                  (std::vector<std::string>{"save", Entry(*file), Entry(*song.file)}))
            << "no helper file is left";
    }
}

// Whether a body is an mp3 is decided from its first bytes: TagLib, whose scans of a large
// body that is no audio take seconds, never sees anything else.
TEST_F(SongTagsTest, StartsLikeMp3LooksAtTheFirstBytesOnly)
{
    const std::string frame("\xFF\xFB\x90\xC4", 4);
    const std::string ownTags = ServedWithOwnTags(m_saveDir, m_audio);
    const std::string tagOnly = ownTags.substr(0, LeadingTagSize(ownTags));
    const std::pair<const char*, std::pair<std::string, bool>> cases[] = {
        {"frames", {m_audio, true}},
        {"ID3v2 tag, then frames", {ownTags, true}},
        // A first frame counts only with the next frame of its stream right behind it
        // (MPEG 1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes); without one, TagLib would
        // search the whole body for a tag.
        {"one frame header and junk", {frame + BinaryPatternBytes(5000, 4), false}},
        {"one frame header and zeros", {frame + std::string(5000, '\0'), false}},
        {"two frames in a row",
         {frame + std::string(413, '\0') + frame + std::string(500, '\0'), true}},
        {"second frame of another sample rate",
         {frame + std::string(413, '\0') + "\xFF\xFB\x94\xC4" + std::string(500, '\0'), false}},
        {"free format", {std::string("\xFF\xFB\x00\xC4", 4) + m_audio, false}},
        {"ID3v2 tag, then one frame header and zeros",
         {tagOnly + frame + std::string(5000, '\0'), false}},
        {"ID3v2 tag, then a page", {tagOnly + "<html>log in</html>", false}},
        {"ID3v2 tag, then nothing", {tagOnly, false}},
        {"page", {"<html><body>403 Forbidden</body></html>", false}},
        {"aac", {SilentAac(1.0), false}},
        {"binary", {BinaryPatternBytes(50000, 3), false}},
        {"reserved MPEG version", {std::string("\xFF\xE9\x90\xC4", 4) + m_audio, false}},
        {"bad bit rate", {std::string("\xFF\xFB\xF0\xC4", 4) + m_audio, false}},
        {"empty", {"", false}},
    };
    for (const auto& [what, c] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(StartsLikeMp3(Served(c.first)->Fd()), c.second);
    }
    // A tag of more than 16 MiB in front of the frames (a sparse file): TagLib would hold
    // it in memory several times over.
    for (const off_t tagBytes : {kMaxServedTagBytes, kMaxServedTagBytes + 1}) {
        SCOPED_TRACE(tagBytes);
        const off_t body = tagBytes - 10;
        const unsigned char size[4] = {static_cast<unsigned char>((body >> 21) & 0x7F),
                                       static_cast<unsigned char>((body >> 14) & 0x7F),
                                       static_cast<unsigned char>((body >> 7) & 0x7F),
                                       static_cast<unsigned char>(body & 0x7F)};
        const auto file = Served(std::string("ID3\x03\0\0", 6)
                                 + std::string(reinterpret_cast<const char*>(size), 4));
        const std::string frames = frame + std::string(413, '\0') + frame;
        ASSERT_EQ(::pwrite(file->Fd(), frames.data(), frames.size(), tagBytes),
                  static_cast<ssize_t>(frames.size()));
        EXPECT_EQ(StartsLikeMp3(file->Fd()), tagBytes == kMaxServedTagBytes);
    }
}

TEST_F(SongTagsTest, IndependentReaderSeesTheTags)
{
    if (!HaveMid3v2())
        GTEST_SKIP() << "mid3v2 (python3-mutagen) is not installed";
    const auto file = Served(m_audio);
    const TaggedSong song = Tag(*file, {Gbk("晴天"), Gbk("周杰伦"), Gbk("叶惠美"), SamplePng()});
    ASSERT_EQ(song.result, TagWriteResult::Tagged);

    ExpectMid3v2Sees(song.file->Path().Native(), SamplePng());
}

TEST_F(SongTagsTest, CoverIsFetchedOnlyWhenItIsAPictureOfSensibleSize)
{
    std::vector<Text> requested;
    Bytes answer;
    m_system.httpReadFile = [&](const Text& address) {
        requested.push_back(address);
        return answer;
    };
    EXPECT_TRUE(FetchCoverPicture(m_system, "").empty());
    EXPECT_TRUE(requested.empty()) << "no request for an empty address";

    const Bytes bigJpeg = SampleJpeg() + std::string(kMaxCoverBytes - SampleJpeg().size(), 'x');
    const std::pair<Bytes, bool> answers[] = {
        {SampleJpeg(), true},
        {SamplePng(), true},
        {bigJpeg, true},
        {bigJpeg + "x", false},
        {"", false},
        {"<html>Not Found</html>", false},
        {"GIF89a" + PatternBytes(100), false},
        {SamplePng().substr(0, 7), false},
    };
    for (const auto& [bytes, kept] : answers) {
        SCOPED_TRACE(bytes.substr(0, 16));
        answer = bytes;
        EXPECT_TRUE(FetchCoverPicture(m_system, "http://pic/a.jpg") == (kept ? bytes : Bytes()));
    }
    EXPECT_EQ(requested.size(), std::size(answers));

    // The bounds hold during the read: the cap and the whole time go to the read itself.
    size_t cap = 0;
    long seconds = 0;
    m_system.httpReadBoundedFile = [&](const Text&, size_t maxBytes, long maxSeconds) {
        cap = maxBytes;
        seconds = maxSeconds;
        return SampleJpeg();
    };
    EXPECT_TRUE(FetchCoverPicture(m_system, "http://pic/a.jpg") == SampleJpeg());
    EXPECT_EQ(cap, kMaxCoverBytes);
    EXPECT_EQ(seconds, 15);
}

TEST_F(SongTagsTest, SettingTurnsTaggingOff)
{
    const FilePath& settings = m_saveFolder.Settings().file;
    EXPECT_TRUE(LoadTagWriting(ReadIniFile(settings))) << "on without a settings file";
    const std::pair<Text, bool> values[] = {
        {"0", false}, {"off", false}, {"FALSE", false}, {"no", false},
        {"1", true},  {"", true},     {"yes", true},
    };
    for (const auto& [value, on] : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(WriteIniValue(settings, "tags", "write", value));
        EXPECT_EQ(LoadTagWriting(ReadIniFile(settings)), on);
    }
}

const std::string kServedSong = PatternedMp3(300);
// 240 KiB of frames: fits a 256 KiB tmpfs once, not twice.
const std::string kLargeSong = PatternedMp3(240 * 1024 / 417);
const std::string kBigCover = SamplePng() + BinaryPatternBytes(40000, 9);

// What `tag(folder, audio)` makes of kServedSong, in a scratch folder of its own.
std::string TaggedServedSong(std::string (*tag)(const std::string&, const std::string&))
{
    const ScratchFolder folder("zevo-own-tags-");
    return tag(folder.Path(), kServedSong);
}

// kServedSong with ID3v2.4 and ID3v1 tags of its own.
const std::string& ServedSongWithOwnTags()
{
    static const std::string bytes = TaggedServedSong(&ServedWithOwnTags);
    return bytes;
}

// kServedSong behind a tag of either version with frames the other version cannot hold.
const std::string& ServedSongWithV24Frames()
{
    static const std::string bytes = TaggedServedSong(&WithV24OnlyFrames);
    return bytes;
}

const std::string& ServedSongWithV23Frames()
{
    static const std::string bytes = WithV23Tag(kServedSong, V23FramesOfAService());
    return bytes;
}

ScriptedResponse ServeSongAndPictures(const RecordedRequest& request)
{
    if (request.target == "/song.mp3")
        return ScriptedResponse::Ok(kServedSong, "audio/mpeg");
    if (request.target == "/page.mp3")
        return ScriptedResponse::Ok("<html>Please log in</html>", "text/html");
    if (request.target == "/artist.png")
        return ScriptedResponse::Ok(SamplePng(), "image/png");
    if (request.target == "/big.png")
        return ScriptedResponse::Ok(kBigCover, "image/png");
    if (request.target == "/large.mp3")
        return ScriptedResponse::Ok(kLargeSong, "audio/mpeg");
    if (request.target == "/own-tags.mp3")
        return ScriptedResponse::Ok(ServedSongWithOwnTags(), "audio/mpeg");
    if (request.target == "/v24.mp3")
        return ScriptedResponse::Ok(ServedSongWithV24Frames(), "audio/mpeg");
    if (request.target == "/v23.mp3")
        return ScriptedResponse::Ok(ServedSongWithV23Frames(), "audio/mpeg");
    return ScriptedResponse::Status(404, "Not Found", "<html>no such file</html>");
}

class DownloadTagsTest : public SongFilesTest {
protected:
    // A resolved row of 周杰伦 - 晴天 from 叶惠美 with the artist picture at `picturePath`.
    int AddResolvedRow(const std::string& picturePath, const std::string& songPath = "/song.mp3")
    {
        const int row =
            AddSelectedRow(Gbk("晴天"), Gbk("周杰伦"), "MUSIC_42", m_server.Url(songPath));
        m_songs.SetCell(row, kColumnAlbum, Gbk("叶惠美"));
        m_songs.SetCell(row, kColumnPicture, picturePath.empty() ? "" : m_server.Url(picturePath));
        return row;
    }
    std::string SongFile() const { return SongPath("周杰伦", "晴天"); }
    std::vector<std::string> RequestedTargets() const
    {
        std::vector<std::string> targets;
        for (const RecordedRequest& request : m_server.Requests())
            targets.push_back(request.target);
        return targets;
    }

    RawHttpServer m_server{&ServeSongAndPictures};
    const std::vector<Text> m_statuses{Gbk("歌曲下载中..."), Gbk("下载成功")};
};

TEST_F(DownloadTagsTest, DownloadedSongCarriesRowTagsAndCover)
{
    const struct {
        const char* what;
        std::string picturePath;
        bool withCover;
    } cases[] = {
        {"cover", "/artist.png", true},
        {"cover address answers 404", "/gone.jpg", false},
        {"no cover address", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(SongFile());
        m_songs.ClearRows();
        const int row = AddResolvedRow(c.picturePath);
        const size_t writesBefore = m_songs.StatusWrites().size();
        DownloadSong(m_context);

        EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_statuses.back());
        const std::vector<Text> writes = m_songs.StatusWrites();
        EXPECT_EQ(std::vector<Text>(writes.begin() + static_cast<long>(writesBefore), writes.end()),
                  m_statuses);
        const std::string song = ReadFileBytes(SongFile());
        EXPECT_TRUE(AfterLeadingTag(song) == kServedSong) << "audio changed";
        const SongTagReadBack back = ReadSongTags(SongFile());
        EXPECT_EQ(back.version, 3u);
        EXPECT_EQ(back.title, "晴天");
        EXPECT_EQ(back.artist, "周杰伦");
        EXPECT_EQ(back.album, "叶惠美");
        ASSERT_EQ(back.pictures.size(), c.withCover ? 1u : 0u);
        if (c.withCover) {
            EXPECT_TRUE(back.pictures[0].data == SamplePng());
            if (HaveMid3v2())
                ExpectMid3v2Sees(SongFile(), SamplePng());
        }
        EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", "save/周杰伦 - 晴天.mp3"}));
    }
    // The song comes first: the cover is asked for once the song is there.
    EXPECT_EQ(RequestedTargets(), (std::vector<std::string>{"/song.mp3", "/artist.png", "/song.mp3",
                                                            "/gone.jpg", "/song.mp3"}));
}

// The song's own frames stay, whatever the version of its tag: a v2.4 tag is written back as
// v2.4 with ours in it (v2.3 has no replay gain, release time, mood or set subtitle), a v2.3
// tag as v2.3 with the frames v2.4 gave up and its dates.
TEST_F(DownloadTagsTest, EveryFrameOfTheSongsOwnTagStays)
{
    const struct {
        const char* path;
        const std::string& served;
        unsigned version;
        std::vector<std::string> keptByteForByte;
    } cases[] = {
        {"/v24.mp3", ServedSongWithV24Frames(), 4, {"RVA2", "TDRL", "TMOO", "TSST", "TDRC"}},
        {"/v23.mp3",
         ServedSongWithV23Frames(),
         3,
         {"RVAD", "EQUA", "TRDA", "TSIZ", "TYER", "TDAT", "TIME", "TORY", "COMM", "TXXX", "PRIV"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::filesystem::remove(SongFile());
        m_songs.ClearRows();
        const int row = AddResolvedRow("/artist.png", c.path);
        DownloadSong(m_context);

        EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_statuses.back());
        const std::string song = ReadFileBytes(SongFile());
        EXPECT_TRUE(AfterLeadingTag(song) == kServedSong) << "audio changed";
        unsigned servedVersion = 0;
        unsigned writtenVersion = 0;
        const std::vector<RawTagFrame> served = ListTagFrames(c.served, servedVersion);
        const std::vector<RawTagFrame> written = ListTagFrames(song, writtenVersion);
        ASSERT_EQ(servedVersion, c.version) << "fixture";
        EXPECT_EQ(writtenVersion, c.version) << "the tag keeps its version";
        const auto payloads = [](const std::vector<RawTagFrame>& frames, const std::string& id) {
            std::vector<std::string> found;
            for (const RawTagFrame& frame : frames) {
                if (frame.id == id)
                    found.push_back(frame.payload);
            }
            return found;
        };
        for (const RawTagFrame& frame : served) {
            if (IsOwnFrame(frame)) {
                EXPECT_EQ(payloads(written, frame.id).size(), payloads(served, frame.id).size())
                    << frame.id << " is lost";
            }
        }
        for (const std::string& id : c.keptByteForByte) {
            EXPECT_FALSE(payloads(served, id).empty()) << "fixture has " << id;
            EXPECT_EQ(payloads(written, id), payloads(served, id)) << id;
        }
        const SongTagReadBack back = ReadSongTags(SongFile());
        EXPECT_EQ(back.title, "晴天");
        EXPECT_EQ(back.artist, "周杰伦");
        EXPECT_EQ(back.album, "叶惠美");
        ASSERT_EQ(back.pictures.size(), 1u);
        EXPECT_TRUE(back.pictures[0].data == SamplePng());
        EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", "save/周杰伦 - 晴天.mp3"}));
    }
}

TEST_F(DownloadTagsTest, BodyThatIsNoMp3IsStoredAsServed)
{
    const int row = AddResolvedRow("/artist.png", "/page.mp3");
    DownloadSong(m_context);

    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_statuses.back());
    EXPECT_EQ(ReadFileBytes(SongFile()), "<html>Please log in</html>");
    EXPECT_EQ(RequestedTargets(), (std::vector<std::string>{"/page.mp3"}))
        << "no cover for a body that is no mp3";
    EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", "save/周杰伦 - 晴天.mp3"}));
}

TEST_F(DownloadTagsTest, SettingOffKeepsServedBytes)
{
    m_context.writeTags = false;
    const int row = AddResolvedRow("/artist.png");
    DownloadSong(m_context);

    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_statuses.back());
    EXPECT_TRUE(ReadFileBytes(SongFile()) == kServedSong);
    EXPECT_EQ(RequestedTargets(), (std::vector<std::string>{"/song.mp3"})) << "no cover fetched";
}

TEST_F(DownloadTagsTest, TransferCountsServedBytesAndTagIsWrittenAfterIt)
{
    const struct {
        const char* what;
        bool writeTags;
        std::string songPath;
        std::string picturePath;
        Bytes cover;
    } cases[] = {
        {"cover", true, "/song.mp3", "/artist.png", SamplePng()},
        {"cover larger than the margin", true, "/song.mp3", "/big.png", kBigCover},
        {"served v2.4 and v1 tags", true, "/own-tags.mp3", "/artist.png", SamplePng()},
        {"no cover", true, "/song.mp3", "", ""},
        {"tagging off", false, "/song.mp3", "/artist.png", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(SongFile());
        m_songs.ClearRows();
        m_context.writeTags = c.writeTags;
        long long lastReceived = -1;
        DownloadOutcome outcome;
        m_system.downloadToFile = [&](const Text& address, int fd,
                                      const DownloadProgress& progress) {
            const DownloadProgress recording = [&](long long received, long long total) {
                lastReceived = received;
                progress(received, total);
            };
            outcome = DownloadIntoFile(address, fd, recording);
            return outcome;
        };
        const int row = AddResolvedRow(c.picturePath, c.songPath);
        DownloadSong(m_context);

        const std::string served =
            c.songPath == "/song.mp3" ? kServedSong : ServedSongWithOwnTags();
        EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_statuses.back());
        EXPECT_EQ(outcome.bytes, static_cast<long long>(served.size()));
        EXPECT_EQ(lastReceived, static_cast<long long>(served.size()));
        EXPECT_EQ(m_songs.GetProgress(row), 100);
        const std::string song = ReadFileBytes(SongFile());
        if (!c.writeTags) {
            EXPECT_TRUE(song == served);
        } else {
            EXPECT_TRUE(AfterLeadingTag(song) == kServedSong) << "audio changed";
            const SongTagReadBack back = ReadSongTags(SongFile());
            EXPECT_EQ(back.version, c.songPath == "/own-tags.mp3" ? 4u : 3u);
            EXPECT_FALSE(back.hasId3v1);
            EXPECT_EQ(back.title, "晴天");
            EXPECT_EQ(back.album, "叶惠美");
            bool coverFound = c.cover.empty();
            for (const TagPicture& picture : back.pictures)
                coverFound = coverFound || picture.data == c.cover;
            EXPECT_TRUE(coverFound);
        }
        EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", "save/周杰伦 - 晴天.mp3"}));
    }
}

TEST_F(DownloadTagsTest, FullDiskDuringTransferLeavesNothing)
{
    const int row = AddResolvedRow("/artist.png");
    {
        FileSizeLimit limit(kServedSong.size() - 1);
        ASSERT_TRUE(limit.Set());
        DownloadSong(m_context);
    }
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), Gbk("下载失败"));
    EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save"}));
}

// Tagging never costs the song: when the tagged copy does not fit (a file size limit, a
// nearly full disk) the song is kept exactly as served, with the status it would have had
// untagged, and nothing else is left behind.
TEST_F(DownloadTagsTest, TagThatDoesNotFitKeepsTheSongAsServed)
{
    const int row = AddResolvedRow("/artist.png");
    {
        FileSizeLimit limit(kServedSong.size() + 100);
        ASSERT_TRUE(limit.Set());
        DownloadSong(m_context);
    }
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_statuses.back());
    EXPECT_TRUE(ReadFileBytes(SongFile()) == kServedSong);
    EXPECT_EQ(TreeEntries(), (std::vector<std::string>{"save", "save/周杰伦 - 晴天.mp3"}));
}

// The same on a real small file system: a 240 KiB song on a 256 KiB tmpfs.
TEST_F(DownloadTagsTest, SongThatFitsAFullTmpfsUntaggedIsKept)
{
    const std::string mountPoint = m_root + "/small";
    std::filesystem::create_directory(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    m_saveFolder.Set(FilePath(mountPoint));
    const int row = AddResolvedRow("/artist.png", "/large.mp3");
    DownloadSong(m_context);
    const std::string song = ReadFileBytes(mountPoint + "/周杰伦 - 晴天.mp3");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(mountPoint))
        left.push_back(entry.path().filename().string());
    ::umount2(mountPoint.c_str(), MNT_DETACH);
    EXPECT_EQ(m_songs.GetCell(row, kColumnMp3OrStatus), m_statuses.back());
    EXPECT_TRUE(song == kLargeSong) << song.size() << " bytes";
    EXPECT_EQ(left, std::vector<std::string>{"周杰伦 - 晴天.mp3"});
}

} // namespace
} // namespace zevo::test
