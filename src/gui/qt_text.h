#pragma once

#include <string_view>

#include <QString>

namespace raze::gui {

// The program's texts are UTF-8 in std::string; Qt wants QString.
inline QString qstr(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace raze::gui
