/*
 * Holds sample placement files as string constants in several layouts: comma-separated with and
 * without quotes, blank-aligned tables with comment lines, headerless blank-separated rows, and
 * files with banner lines before the column header. Tests parse them by name, so changing a row
 * changes the expectations built on it.
 */
#pragma once
// Small placement files of every format read, shared by the reader, writer and origin tests. Each is written
// the way its tool writes it (column layout, quoting, number style, unit lines).

namespace kestrow::placement_test {

inline constexpr const char* kKicadCsv =
    "Ref,Val,Package,PosX,PosY,Rot,Side\n"
    "\"C1\",\"100n\",\"C_0603_1608Metric\",110.500000,-80.250000,90.000000,top\n"
    "\"R1\",\"10k\",\"R_0603_1608Metric\",-120.000000,-85.000000,180.000000,bottom\n";

// The writer test rewrites its first row; its numbers sit right-aligned in padded columns, so
// changing that padding breaks the expected line.
inline constexpr const char* kKicadPos =
    "### Footprint positions - created on 2026-12-16 12:00:00 ###\n"
    "### Printed by KiCad version 7.0.10\n"
    "## Unit = mm, Angle = deg.\n"
    "## Side : All\n"
    "# Ref     Val       Package                PosX       PosY       Rot  Side\n"
    "C1        100n      C_0603_1608Metric  110.5000   -80.2500   90.0000  top\n"
    "R12       10k       R_0603_1608Metric  120.0000   -85.0000  180.0000  bottom\n"
    "## End\n";

inline constexpr const char* kKicadPosInch =
    "### Footprint positions - created on 2026-12-16 12:00:00 ###\n"
    "## Unit = inches, Angle = deg.\n"
    "## Side : top\n"
    "# Ref     Val       Package                PosX       PosY       Rot  Side\n"
    "C1        100n      C_0603_1608Metric    4.3504    -3.1594   90.0000  top\n"
    "## End\n";

// CRLF endings, banner lines before the header, every field quoted, numbers included, and a comma
// inside the last row's quoted description.
inline constexpr const char* kAltiumCsv =
    "Altium Designer Pick and Place Locations\r\n"
    "C:\\work\\board\\board.PcbDoc\r\n"
    "\r\n"
    "========================================================================\r\n"
    "File Design Information:\r\n"
    "\r\n"
    "Date:       16/12/26\r\n"
    "Units used: mm\r\n"
    "\r\n"
    "\"Designator\",\"Comment\",\"Layer\",\"Footprint\",\"Center-X(mm)\",\"Center-Y(mm)\",\"Rotation\","
    "\"Description\"\r\n"
    "\"C1\",\"100nF\",\"TopLayer\",\"C0603\",\"10.5000\",\"20.2500\",\"90\",\"Capacitor\"\r\n"
    "\"U1\",\"MCU\",\"BottomLayer\",\"QFN32\",\"30.0000\",\"15.0000\",\"270\",\"Micro, 32 pins\"\r\n";

// Numbers carry a mil suffix, and the last column holds unquoted blanks, which the tests rely on
// as column 10.
inline constexpr const char* kAltiumText =
    "Altium Designer Pick and Place Locations\n"
    "board.PcbDoc\n"
    "Units used: mil\n"
    "\n"
    "Designator Footprint Mid X     Mid Y     Ref X     Ref Y     Pad X     Pad Y     TB Rotation Comment\n"
    "C1         0603      1000mil   2000mil   1000mil   2000mil   970mil    2000mil   T  90.00    100nF\n"
    "U1         QFN32     1500mil   500mil    1500mil   500mil    1400mil   400mil    B  270.00   MCU 32 pins\n";

// Units are written as suffixes on the numbers, and the last row has no line ending.
inline constexpr const char* kAssemblyCsv =
    "Designator,Mid X,Mid Y,Layer,Rotation\r\n"
    "C1,10.5mm,20.25mm,T,90\r\n"
    "R1,30mm,15mm,B,180";

// No header line, and columns are separated by one or more blanks without fixed widths.
inline constexpr const char* kEagle =
    "C1 10.16 20.32  90 100n C0603\n"
    "R1  5.08  2.54 180 10k R0603\n";

// Comment lines start with '#', and only the text fields are quoted.
inline constexpr const char* kGeda =
    "# $Id$\n"
    "# PcbXY Version 1.0\n"
    "# Date: Wed Dec 16 12:00:00 2026 GMT\n"
    "# Author: maker\n"
    "# Title: board - PCB X-Y\n"
    "# RefDes, Description, Value, X, Y, rotation, top/bottom\n"
    "# X,Y in mils.  rotation in degrees.\n"
    "# --------------------------------------------\n"
    "R1,\"resistor\",\"10k\",1000.00,2000.00,0,top\n"
    "C1,\"capacitor\",\"100n\",1500.00,500.00,90,bottom\n";

}  // namespace kestrow::placement_test
