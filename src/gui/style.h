#pragma once

#include <string>

// The one look of the desktop program: a dark, red-on-black theme.
namespace raze::gui {

// Palette, #RRGGBB with upper-case digits.
inline constexpr char CANVAS[] = "#0B0D0E";
inline constexpr char SURFACE[] = "#141718";
inline constexpr char SURFACE_2[] = "#1B1F20";
inline constexpr char BORDER[] = "#2A2F30";
inline constexpr char TEXT[] = "#F2F5F5";
inline constexpr char MUTED[] = "#8FA0A0";
inline constexpr char RED[] = "#E03A3A";
inline constexpr char RED_HOVER[] = "#F04B4B";
inline constexpr char RED_DIM[] = "#7A1F1F";
inline constexpr char GREEN_OK[] = "#5FBF7F";

// The application style sheet, composed from the palette. Its selectors
// expect the object names "wordmark", "wordmark-accent", "subtitle", "status",
// "result-ok", "problem", "card", "cardtitle", "secondary", "primary" and
// "dropzone", the drop zone's dynamic property "dragOver" ("true" during a
// drag) and a line edit's "invalid" ("true" while its text is refused).
// Labels and check boxes are transparent, so they sit on their card.
extern const std::string STYLE;

}  // namespace raze::gui
