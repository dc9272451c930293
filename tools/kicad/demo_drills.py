#!/usr/bin/python3
"""Plots every KiCad demo board as KiCad does (Gerber X2 layers, a job file that lists only them, the drill
files beside it: Excellon PTH and NPTH files, one merged Excellon file, or Gerber drill layers), panelizes each from its job file alone
and checks that every drill output of the panel holds the grid times the board's holes.

    /usr/bin/python3 tools/kicad/demo_drills.py <kestrow binary> [work folder] [grid]

Needs Debian's KiCad and its demos (apt-get install -y kicad kicad-demos); not part of CI. The grid is
"2:2" unless given. A board whose outline takes no default tab is checked as a V-cut panel. Exits non-zero
when a board fails.
"""

import collections
import glob
import os
import re
import shutil
import subprocess
import sys

import pcbnew

DEMOS = "/usr/share/kicad/demos"
PANEL_DRILL = 0.5    # the panel's mouse-bite and tooling hole sizes (kestrow's defaults)
PANEL_TOOLING = 3.0


def plot(board_path, out_dir, form):
    """The board's files as KiCad's plot and drill dialogs write them with X2 and a job file."""
    board = pcbnew.LoadBoard(board_path)
    os.makedirs(out_dir, exist_ok=True)
    stem = os.path.splitext(os.path.basename(board_path))[0]
    controller = pcbnew.PLOT_CONTROLLER(board)
    options = controller.GetPlotOptions()
    options.SetOutputDirectory(out_dir)
    options.SetFormat(pcbnew.PLOT_FORMAT_GERBER)
    options.SetUseGerberX2format(True)
    options.SetIncludeGerberNetlistInfo(True)
    options.SetUseGerberProtelExtensions(False)
    options.SetSubtractMaskFromSilk(False)
    options.SetPlotFrameRef(False)
    options.SetUseAuxOrigin(False)
    options.SetDrillMarksType(pcbnew.PCB_PLOT_PARAMS.NO_DRILL_SHAPE)
    job = pcbnew.GERBER_JOBFILE_WRITER(board)
    wanted = {pcbnew.Edge_Cuts, pcbnew.F_Mask, pcbnew.B_Mask, pcbnew.F_Paste, pcbnew.B_Paste, pcbnew.F_SilkS,
              pcbnew.B_SilkS}
    for layer in board.GetEnabledLayers().Seq():
        if not (pcbnew.IsCopperLayer(layer) or layer in wanted):
            continue
        suffix = board.GetLayerName(layer).replace(".", "_")
        controller.SetLayer(layer)
        controller.OpenPlotfile(suffix, pcbnew.PLOT_FORMAT_GERBER, suffix)
        controller.PlotLayer()
        path = controller.GetPlotFileName()
        controller.ClosePlot()
        job.AddGbrFile(layer, os.path.basename(path))
    if form == "gerber":
        drill = pcbnew.GERBER_WRITER(board)
        drill.SetOptions(pcbnew.wxPoint(0, 0))
        drill.SetFormat(5)
    else:
        drill = pcbnew.EXCELLON_WRITER(board)
        # Plated and non-plated holes apart, or in one file.
        drill.SetOptions(False, False, pcbnew.wxPoint(0, 0), form == "merged")
        drill.SetFormat(True)  # metric
    drill.CreateDrillandMapFilesSet(out_dir, True, False)
    job.CreateJobFile(os.path.join(out_dir, stem + "-job.gbrjob"))
    return stem


def excellon_holes(path):
    """Coordinate statements of a drill file's body per tool diameter (mm, rounded to um)."""
    tools, holes, tool, body, scale = {}, collections.Counter(), None, False, 1.0
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if not body:
                if line.startswith("INCH"):
                    scale = 25.4
                m = re.match(r"T(\d+)C([0-9.]+)", line)
                if m:
                    tools[int(m.group(1))] = round(float(m.group(2)) * scale, 3)
                if line in ("%", "M95"):
                    body = True
                continue
            m = re.match(r"T(\d+)$", line)
            if m:
                tool = int(m.group(1))
            elif ("X" in line or "Y" in line) and tool:
                holes[tools[tool]] += 1
    return holes


def gerber_holes(path):
    """Flashes and draws of a Gerber drill layer per circle aperture diameter (mm, rounded to um)."""
    apertures, holes, current = {}, collections.Counter(), None
    with open(path, encoding="latin-1") as f:
        text = f.read()
    for statement in re.split(r"\*%?\s*", text):
        statement = statement.lstrip("%").strip()
        m = re.match(r"ADD(\d+)C,([0-9.]+)", statement)
        if m:
            apertures[int(m.group(1))] = round(float(m.group(2)), 3)
            continue
        m = re.match(r"(?:G54)?D(\d+)$", statement)
        if m and int(m.group(1)) >= 10:
            current = int(m.group(1))
            continue
        if re.fullmatch(r"(?:G0?[123])?(?:[XYIJ]-?\d+)*D0?[13]", statement) and current is not None:
            holes[apertures.get(current)] += 1
    return holes


def check(kestrow, folder, stem, copies, work):
    """Panelizes `folder`'s board from its job file in `work`; the problems found."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    job = os.path.join(folder, stem + "-job.gbrjob")
    grid = "%d:%d" % copies
    run = subprocess.run([kestrow, "-grid", grid, job], cwd=work, capture_output=True, text=True)
    problems = []
    if run.returncode != 0 and "-tab" in run.stderr:
        # An outline whose edges take no default tab says nothing of the drill files: V-cut panels need none.
        problems.append("messages: default tabs do not fit, checked with -vcut xy: " + run.stderr.strip())
        run = subprocess.run([kestrow, "-grid", grid, "-vcut", "xy", job], cwd=work, capture_output=True, text=True)
    if run.returncode != 0:
        return ["exit %d: %s" % (run.returncode, run.stderr.strip())]
    n = copies[0] * copies[1]
    own = re.escape(stem) + r"(-N?PTH\.drl|-N?PTH-drl\.gbr|\.drl)"
    drills = [f for f in sorted(os.listdir(folder)) if re.fullmatch(own, f)]
    if not drills:
        problems.append("no drill file plotted")
    for name in drills:
        if ("taking '%s'" % os.path.join(folder, name)) not in run.stdout:
            problems.append("%s not taken" % name)
            continue
        count = gerber_holes if name.endswith(".gbr") else excellon_holes
        board, panel = count(os.path.join(folder, name)), count(os.path.join(work, "panel_" + name))
        # The panel's own holes go into the non-plated file, or into a file of their own beside a merged one.
        non_plated = "NPTH" in name
        for size in set(board) | set(panel):
            extra = panel[size] - n * board[size]
            is_panel_size = size is not None and min(abs(size - PANEL_DRILL), abs(size - PANEL_TOOLING)) < 0.02
            if extra != 0 and not (non_plated and is_panel_size and extra > 0):
                problems.append("%s: %s mm holes: board %d, panel %d" % (name, size, board[size], panel[size]))
    if run.stderr.strip():
        problems.append("messages: " + run.stderr.strip())
    return [p.replace("\n", " | ") for p in problems]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    kestrow = os.path.abspath(sys.argv[1])
    root = sys.argv[2] if len(sys.argv) > 2 else "/tmp/kestrow_demo_drills"
    copies = tuple(int(v) for v in (sys.argv[3] if len(sys.argv) > 3 else "2:2").split(":"))
    failed = 0
    for project in sorted(glob.glob(os.path.join(DEMOS, "*"))):
        boards = sorted(glob.glob(os.path.join(project, "*.kicad_pcb")))
        for form in ("excellon", "merged", "gerber"):
            # The boards of one project folder share their plot folder, as they do in KiCad.
            folder = os.path.join(root, form, os.path.basename(project))
            shutil.rmtree(folder, ignore_errors=True)
            stems = [plot(board_path, folder, form) for board_path in boards]
            for stem in stems:
                problems = check(kestrow, folder, stem, copies, os.path.join(root, "panel", form, stem))
                errors = [p for p in problems if not p.startswith("messages: ")]
                failed += bool(errors)
                print("%-4s %-8s %s%s" % ("FAIL" if errors else "ok", form, stem,
                                          "".join("\n       " + p for p in problems)))
    print("%d failed" % failed)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
