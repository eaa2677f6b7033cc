// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/song_tag_reader.h"

#include <algorithm>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

namespace zevo::test {

// The returned record starts with valid false, version 0 and empty texts, and only the steps below
// that succeed fill it in.
SongTagReadBack ReadSongTags(const std::string& path)
{
    SongTagReadBack result;
    // The second argument tells TagLib not to read audio properties, since only the tags are
    // wanted.
    TagLib::MPEG::File file(path.c_str(), false);
    result.valid = file.isValid();
    result.hasId3v1 = file.hasID3v1Tag();
    TagLib::ID3v2::Tag* tag = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    // An unopenable file or one without an ID3v2 tag still reports `valid` and `hasId3v1`, but
    // keeps version 0 and empty texts.
    if (!result.valid || !tag)
        return result;
    result.version = tag->header()->majorVersion();
    // to8Bit(true) converts to UTF-8, whatever text encoding the frame used.
    result.title = tag->title().to8Bit(true);
    result.artist = tag->artist().to8Bit(true);
    result.album = tag->album().to8Bit(true);
    result.genre = tag->genre().to8Bit(true);
    result.comment = tag->comment().to8Bit(true);
    // Pictures come out in the order the APIC frames stand in the tag; a frame that is not an
    // AttachedPictureFrame is skipped.
    for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
        const auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (apic)
            result.pictures.push_back(
                {static_cast<int>(apic->type()), apic->mimeType().to8Bit(),
                 std::string(apic->picture().data(), apic->picture().size())});
    }
    return result;
}

std::string AfterLeadingTag(const std::string& bytes)
{
    // The ID3v2 header is 10 bytes; shorter input gives a shorter vector, which then cannot start
    // with the identifier unless it has its first bytes.
    const TagLib::ByteVector head(bytes.data(),
                                  static_cast<unsigned>(std::min<size_t>(bytes.size(), 10)));
    if (!head.startsWith(TagLib::ID3v2::Header::fileIdentifier()))
        return bytes;
    // TagLib measures the whole tag from the header, the 10 header bytes included.
    const size_t size = TagLib::ID3v2::Header(head).completeTagSize();
    // A tag that claims to reach or pass the end of the bytes leaves nothing after it.
    return size >= bytes.size() ? std::string() : bytes.substr(size);
}

namespace {

unsigned BigEndian(const std::string& bytes, size_t at, bool synchSafe)
{
    // Reads the 4 bytes at `at` and `at + 3`; the caller keeps them inside `bytes`. Example: 00 00
    // 02 01 gives 257 as a synchsafe value (7 bits a byte) and 513 as a plain one.
    unsigned value = 0;
    for (size_t i = at; i < at + 4; ++i)
        value = (value << (synchSafe ? 7 : 8)) | static_cast<unsigned char>(bytes[i]);
    return value;
}

} // namespace

std::vector<RawTagFrame> ListTagFrames(const std::string& bytes, unsigned& version)
{
    std::vector<RawTagFrame> frames;
    version = 0;
    // A nonzero flags byte (unsynchronisation, extended header, footer) is refused here, so such
    // tags give no frames and version 0.
    if (bytes.size() < 10 || bytes.compare(0, 3, "ID3") != 0 || bytes[5] != 0)
        return frames;
    version = static_cast<unsigned char>(bytes[3]);
    // The tag size in the header is synchsafe in every version; the end is clamped so that a
    // truncated tag is never read past the buffer.
    const size_t end = std::min<size_t>(bytes.size(), 10 + BigEndian(bytes, 6, true));
    // Stops at padding (a zero byte where a frame ID would start) or when a full 10-byte frame
    // header no longer fits.
    for (size_t at = 10; at + 10 <= end && bytes[at] != '\0';) {
        // Frame sizes are synchsafe only in ID3v2.4; ID3v2.3 stores plain 32-bit sizes.
        const size_t size = BigEndian(bytes, at + 4, version == 4);
        // A frame reaching past the tag ends the listing; the frames before it are kept.
        if (at + 10 + size > end)
            break;
        // The frame header holds the 4-byte ID, the 4-byte size and 2 flag bytes, so the payload
        // starts 10 bytes in.
        frames.push_back({bytes.substr(at, 4), bytes.substr(at + 10, size)});
        at += 10 + size;
    }
    return frames;
}

} // namespace zevo::test
