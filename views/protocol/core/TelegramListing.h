#pragma once
// The text form of telegrams and their boxes that the driver prints (and its goldens
// hold): locale-free numbers, texts in double quotes with every byte outside
// 0x20..0x7E (and the quote and backslash) as \xNN.

#include "views/protocol/core/TemplateBox.h"

#include <string>

namespace qvx::protocol {

class Telegram;

std::string QuotedBytes(const std::string& bytes);
// "#1 A 0..7 t=0.0001 n=8"
std::string TelegramLine(const Telegram& t, std::int32_t first, std::int32_t last, bool open);
// "  box "caption" "text" fg=-1 bg=-1 w=0" or "  space w=-1"
std::string BoxLine(const TemplateBox& box);

} // namespace qvx::protocol
