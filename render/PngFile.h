#pragma once
// PNG pictures: 8-bit RGB, written atomically (a temporary file in the same folder,
// synced and renamed over the target), so a failed write leaves no half picture and
// keeps an older file of that name as it was. Needs no graphics context.

#include <string>
#include <vector>

namespace render {

// Writes width x height RGB pixels given bottom row first, as the graphics library reads
// them back; the file holds the top row first. False, with the reason in *why, on any
// failure (then nothing is left at path that was not there before).
bool writePngBottomUp(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb,
                      std::string* why);

// The same with an alpha channel: rgba holds four bytes a pixel (a transparent background
// for figures).
bool writeRgbaPngBottomUp(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
                          std::string* why);

// The bytes of the PNG file writePngBottomUp (alpha: writeRgbaPngBottomUp) would write,
// kept in memory, for a picture that goes to standard output. False with *why.
bool pngBytesBottomUp(int width, int height, bool alpha, const std::vector<unsigned char>& pixels,
                      std::string* bytes, std::string* why);

// Reads an 8-bit RGB or RGBA PNG file into RGB bytes, top row first. False on any failure.
bool readPng(const std::string& path, int* width, int* height, std::vector<unsigned char>* rgb);

}  // namespace render
