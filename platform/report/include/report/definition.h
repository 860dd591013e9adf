// Report definitions as text, so that a report built in code can be stored
// (a database row, a file) and loaded again. The format is a tree of objects
// with properties, one per line:
//
//   definition := object
//   object     := "object" name ":" class { property } { object } "end"
//   property   := name [ "." name ] "=" value
//   value      := number | string | identifier | "True" | "False"
//               | "[" [ identifier { "," identifier } ] "]"       (a set)
//               | "{" hexadecimal digits "}"                      (bytes)
//   number     := [ "-" ] digits [ "." digits ]
//   string     := piece { piece }      piece := "'" chars "'" | "#" digits
//                 ('' inside quotes is one quote; #10 is character 10)
//   comments   := "//" to the end of the line
//
// Classes and where they go:
//   TReport (the root)       Units, PaperSize, PageWidth, PageHeight,
//                            Orientation, MarginLeft, MarginTop, MarginRight,
//                            MarginBottom, PassSetting, DataPipeline, Columns,
//                            ColumnSpacing, DeviceType, AllowPrintToFile,
//                            DefaultFileDeviceType
//   TTitleBand, TPageHeaderBand, TColumnHeaderBand, TDetailBand,
//   TPageFooterBand, TSummaryBand   in TReport or TSubReport:
//                            Height, Visible, KeepTogether, PrintHeight
//   TGroup                   in TReport or TSubReport: BreakField, NewPage,
//                            ResetPageNumber, KeepTogether; holds
//                            TGroupHeaderBand and TGroupFooterBand
//   elements, in a band or a TRegion: TLabel, TDBText, TDBCheckBox, TMemo,
//   TDBMemo, TImage, TDBImage, TLine, TShape, TSystemVariable, TDBCalc,
//   TRegion, TSubReport, with Left, Top, Width, Height, Visible, Font.Name,
//   Font.Size, Font.Style ([Bold, Italic, Underline]), Font.Color, Alignment,
//   ShiftRelativeTo (an element's name), ShiftMode, DataPipeline, DataField
//   and their own: Caption; DisplayFormat; CheckedValue, UncheckedValue;
//   Text, Stretch; Picture (bytes), PictureType, MaintainAspectRatio, Center;
//   Position, Weight, Color; Shape, PenWidth, PenColor, BrushColor; VarType;
//   CalcType, ResetGroup (a group's name); a TSubReport's Columns and
//   ColumnSpacing.
// Enumerations are written by their names (Millimeters, A4, Landscape,
// TwoPass, Dynamic, Center, KeepGap, Below, Ellipse, PageSetDesc, Sum, ...).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "report/report.h"

namespace report {

// Raises rtl::Exception "Report definition, line <n>: <reason>".
std::unique_ptr<TReport> ReportFromText(std::string_view text);
std::string ReportToText(const TReport& report);

}  // namespace report
