// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "demo_catalogue.h"

#include <string>

#include "embedded_media.h"

namespace zevo::demo {
namespace {

// Artist pictures in the order of their numbers, with their file name extensions.
constexpr const char* kPictures[] = {"artist1.jpg", "artist2.png", "artist3.jpg"};
constexpr std::size_t kMediaSets = std::size(kPictures);

std::string ReplaceExtension(const std::string& path, std::string_view fileName)
{
    const std::string extension(fileName.substr(fileName.rfind('.')));
    const std::size_t dot = path.rfind('.');
    return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

} // namespace

std::vector<test::FakeSong> DemoCatalogue()
{
    std::vector<test::FakeSong> songs = test::DefaultCatalogue();
    for (std::size_t i = 0; i < songs.size(); ++i) {
        test::FakeSong& song = songs[i];
        const std::string number = std::to_string(i % kMediaSets + 1);
        song.mp3Bytes = EmbeddedMedia("tone" + number + ".mp3");
        song.aacBytes = EmbeddedMedia("tone" + number + ".aac");
        // The picture keeps its place; its extension follows the picture's format.
        song.picturePath = ReplaceExtension(song.picturePath, kPictures[i % kMediaSets]);
        song.pictureBytes = EmbeddedMedia(kPictures[i % kMediaSets]);
    }
    return songs;
}

} // namespace zevo::demo
