// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/song_tag_writer.h"

#include <map>

#include <sys/stat.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevector.h>
#include <taglib/unknownframe.h>

#include "core/file_copy.h"
#include "os/unique_fd.h"
#include "text/codepage.h"
#include "text/picture_format.h"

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

// An MPEG audio frame header of layer I to III: the sync bits, no reserved version, layer,
// bit rate or sample rate.
bool IsFrameHeader(const unsigned char* h)
{
    return h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && ((h[1] >> 3) & 3) != 1 && ((h[1] >> 1) & 3) != 0
           && (h[2] >> 4) != 0xF && ((h[2] >> 2) & 3) != 3;
}

// The length in bytes of the frame whose header is `h`, as TagLib computes it; 0 for a
// free-format frame (bit rate 0), whose length no header tells.
off_t FrameLength(const unsigned char* h)
{
    static constexpr int kBitRates[2][3][16] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
    static constexpr int kSampleRates[3][3] = {
        {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    static constexpr int kSamplesPerFrame[3][2] = {{384, 384}, {1152, 1152}, {1152, 576}};
    static constexpr int kPaddingSize[3] = {4, 1, 1};
    const int versionBits = (h[1] >> 3) & 3; // 3 MPEG 1, 2 MPEG 2, 0 MPEG 2.5
    const int version = versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2;
    const int layer = 3 - ((h[1] >> 1) & 3); // 0 layer I, 1 layer II, 2 layer III
    const int bitRate = kBitRates[version == 0 ? 0 : 1][layer][h[2] >> 4];
    const int sampleRate = kSampleRates[version][(h[2] >> 2) & 3];
    if (bitRate == 0)
        return 0;
    const int padding = (h[2] >> 1) & 1 ? kPaddingSize[layer] : 0;
    return kSamplesPerFrame[layer][version == 0 ? 0 : 1] * bitRate * 125 / sampleRate + padding;
}

// Whether MPEG audio starts at `at`: a frame header, and one of the same stream right
// behind that frame. TagLib takes a first frame for audio only so; otherwise it searches
// the whole file for a tag, which takes seconds on a large body.
bool FramesStartAt(int fd, off_t at)
{
    unsigned char first[4] = {};
    if (!ReadAllAt(fd, first, sizeof first, at) || !IsFrameHeader(first))
        return false;
    const off_t length = FrameLength(first);
    unsigned char next[4] = {};
    if (length < 4 || !ReadAllAt(fd, next, sizeof next, at + length) || !IsFrameHeader(next))
        return false;
    // Sync, version, layer and sample rate agree (TagLib's mask 0xFFFE0C00).
    return (first[1] & 0xFE) == (next[1] & 0xFE) && (first[2] & 0x0C) == (next[2] & 0x0C);
}

// The whole size of the ID3v2 tag that starts `head` (10 bytes), or 0 when none does.
off_t LeadingTagSize(const unsigned char* head)
{
    const TagLib::ByteVector bytes(reinterpret_cast<const char*>(head), 10);
    if (!bytes.startsWith(TagLib::ID3v2::Header::fileIdentifier()) || head[3] < 2 || head[3] > 4
        || head[4] == 0xFF || (head[6] | head[7] | head[8] | head[9]) & 0x80)
        return 0;
    return static_cast<off_t>(TagLib::ID3v2::Header(bytes).completeTagSize());
}

// Where the audio lies in the served file. False when a tag sits where this cannot replace
// it (an ID3v2 tag that does not start the file) or the tags overlap (a damaged file).
bool FindAudio(int fd, TagLib::MPEG::File& file, AudioRange& range)
{
    unsigned char head[10] = {};
    range.begin = ReadAllAt(fd, head, sizeof head, 0) ? LeadingTagSize(head) : 0;
    if (range.begin == 0 && file.hasID3v2Tag())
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
    cover->setPicture(
        TagLib::ByteVector(picture.data(), static_cast<unsigned int>(picture.size())));
    tag.addFrame(cover);
}

// How many frames of each kind a tag holds, leaving out the kinds we write ourselves.
using FrameCounts = std::map<TagLib::ByteVector, unsigned>;

bool IsOwnFrame(const TagLib::ByteVector& id)
{
    return id == "TIT2" || id == "TPE1" || id == "TALB" || id == "APIC";
}

FrameCounts CountOtherFrames(const TagLib::ID3v2::Tag& tag)
{
    FrameCounts counts;
    for (const auto& [id, frames] : tag.frameListMap()) {
        if (!IsOwnFrame(id))
            counts[id] = frames.size();
    }
    return counts;
}

// The tag to be written: its bytes, its version and the song's own frames it must hold.
struct MergedTag {
    TagLib::ByteVector bytes;
    unsigned version = 3;
    FrameCounts servedFrames;
};

// The written copy is the new tag and the served audio, reads back as a tag of the version
// written with our texts and every frame of the song's own, and has no ID3v1 tag behind it.
bool ChecksOut(const FilePath& path, int fd, const MergedTag& merged, AudioRange audio,
               const SongTags& tags, bool withPicture)
{
    const auto tagSize = static_cast<off_t>(merged.bytes.size());
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || info.st_size != tagSize + audio.Size())
        return false;
    TagLib::MPEG::File reread(path.CStr(), false);
    TagLib::ID3v2::Tag* tag = reread.ID3v2Tag();
    if (!reread.isValid() || !reread.hasID3v2Tag() || reread.hasID3v1Tag() || !tag
        || tag->header()->majorVersion() != merged.version
        || tag->header()->completeTagSize() != static_cast<unsigned int>(tagSize))
        return false;
    // TagLib leaves out what it cannot write in a version; a frame of the song's own that
    // did not make it keeps the song as served.
    const FrameCounts written = CountOtherFrames(*tag);
    for (const auto& [id, count] : merged.servedFrames) {
        const auto found = written.find(id);
        if (found == written.end() || found->second < count)
            return false;
    }
    if ((!tags.title.empty() && tag->title() != TagText(tags.title))
        || (!tags.artist.empty() && tag->artist() != TagText(tags.artist))
        || (!tags.album.empty() && tag->album() != TagText(tags.album)))
        return false;
    return !withPicture || !tag->frameList("APIC").isEmpty();
}

// ID3v2.3 frames that ID3v2.4 gave up: TagLib reads them but leaves them out when it writes
// the tag again, in either version. They go back in as the frames they were (unmarked).
void KeepFramesGivenUp(TagLib::ID3v2::Tag& tag)
{
    if (tag.header()->majorVersion() != 3)
        return;
    for (const char* id : {"EQUA", "RVAD", "TRDA", "TSIZ"}) {
        const TagLib::ID3v2::FrameList frames = tag.frameList(id);
        for (TagLib::ID3v2::Frame* frame : frames) {
            const auto* given = dynamic_cast<TagLib::ID3v2::UnknownFrame*>(frame);
            if (!given)
                continue;
            const TagLib::ByteVector data = given->data();
            TagLib::ByteVector bytes(id);
            bytes.append(TagLib::ID3v2::SynchData::fromUInt(data.size()));
            bytes.append(TagLib::ByteVector(2, '\0')); // no flags
            bytes.append(data);
            tag.removeFrame(frame, true);
            tag.addFrame(new TagLib::ID3v2::UnknownFrame(bytes));
        }
    }
}

// The merged tag: the served file's own frames, our texts, our cover as the one front
// cover. Written as ID3v2.4 when the served tag is one with frames of its own (v2.3 cannot
// hold them all: replay gain, release time, mood, set subtitle), else as ID3v2.3, which
// every player reads. An ID3v1 tag cannot hold these texts (Latin-1, 30 bytes): players
// would show its older title beside ours, so it is left out of the result.
MergedTag MergeTags(TagLib::MPEG::File& served, const SongTags& tags, const std::string& mimeType)
{
    MergedTag merged;
    const bool servedV4 = served.hasID3v2Tag() && served.ID3v2Tag()->header()->majorVersion() == 4
                          && !served.ID3v2Tag()->frameList().isEmpty();
    merged.version = servedV4 ? 4 : 3;
    TagLib::ID3v2::Tag* tag = served.ID3v2Tag(true);
    KeepFramesGivenUp(*tag);
    merged.servedFrames = CountOtherFrames(*tag);
    SetTexts(*tag, tags);
    if (!mimeType.empty())
        SetCover(*tag, tags.picture, mimeType);
    merged.bytes = tag->render(servedV4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3);
    return merged;
}

} // namespace

std::string PictureMimeType(const Bytes& picture)
{
    switch (DetectPictureFormat(picture)) {
    case PictureFormat::Jpeg:
        return "image/jpeg";
    case PictureFormat::Png:
        return "image/png";
    case PictureFormat::Unknown:
        break;
    }
    return {};
}

bool StartsLikeMp3(int fd)
{
    unsigned char head[10] = {};
    if (!ReadAllAt(fd, head, sizeof head, 0))
        return false;
    if (IsFrameHeader(head))
        return FramesStartAt(fd, 0);
    const off_t tagSize = LeadingTagSize(head);
    return tagSize > 0 && tagSize <= kMaxServedTagBytes && FramesStartAt(fd, tagSize);
}

TagWriteResult WriteTaggedCopy(const PartialFile& served, const PartialFile& copy,
                               const SongTags& tags)
{
    const std::string mimeType = PictureMimeType(tags.picture);
    const bool withPicture = !mimeType.empty();
    if (tags.title.empty() && tags.artist.empty() && tags.album.empty() && !withPicture)
        return TagWriteResult::Untouched;
    // TagLib reads the tags only; the served file is never written.
    TagLib::MPEG::File file(served.Path().CStr(), false);
    AudioRange audio;
    if (!file.isValid() || !FindAudio(served.Fd(), file, audio))
        return TagWriteResult::Untouched;
    const MergedTag merged = MergeTags(file, tags, mimeType);
    const bool written = WriteAll(copy.Fd(), merged.bytes.data(), merged.bytes.size())
                         && CopyFileBytes(served.Fd(), audio.begin, audio.end, copy.Fd())
                         && ChecksOut(copy.Path(), copy.Fd(), merged, audio, tags, withPicture);
    return written ? TagWriteResult::Tagged : TagWriteResult::Failed;
}

} // namespace zevo
