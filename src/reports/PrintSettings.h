#pragma once

#include <QString>

#include <optional>

namespace vanteo {

inline constexpr int WhiteColour = 0xFFFFFF;

// The print-setup choices kept per user between openings of the setup window. Colours are
// 0xBBGGRR integers (red in the low byte).
struct PrintSettings
{
    QString title;
    QString remark;
    int pageNumberPosition = -1; // -1: none chosen
    int paper = -1;              // -1: none chosen
    QString fontSize = QStringLiteral("30");
    QString rowsPerPage;
    bool sequenceColumn = false;
    int orientation = 1; // 0 portrait, anything else landscape
    bool noColours = false;
    bool palette = false;
    bool byRows = false;
    bool byColumns = false;
    int rowHeaderColour = WhiteColour;
    int oddRowColour = WhiteColour;
    int evenRowColour = WhiteColour;
    int columnHeaderColour = WhiteColour;
    int oddColumnColour = WhiteColour;
    int evenColumnColour = WhiteColour;
    int titleColour = 0; // the title's text, black until chosen

    bool operator==(const PrintSettings &) const = default;
};

// Stores the settings and marks them for loading; with keep false only the mark is cleared
// and the values stored earlier stay as they were. A failed write is ignored.
void SavePrintSettings(const PrintSettings &settings, bool keep);

// The stored settings, or std::nullopt when they are not marked for loading. A value that is
// missing reads as 0 or as the empty text.
std::optional<PrintSettings> LoadPrintSettings();

} // namespace vanteo
