#!/usr/bin/python3
"""Plots a KiCad board into the files a fab house gets: Gerber X2 layers, Excellon drill files (plated and
non-plated apart) and the Gerber job file. Used to make a real multi-layer board for the panel benchmark.

    /usr/bin/python3 plot_board.py <board.kicad_pcb> <output folder>

Needs KiCad's pcbnew python module (Debian: apt-get install kicad).
"""

import json
import os
import sys

import pcbnew


def add_drill_files(job_path, stem, copper_layers):
    """KiCad's job file names only the Gerber files; listing the drill files too makes the job file alone
    name the whole board, as a board house receives it."""
    with open(job_path) as f:
        job = json.load(f)
    for name, function in (("PTH", "Plated"), ("NPTH", "NonPlated")):
        job["FilesAttributes"].append({
            "Path": "%s-%s.drl" % (stem, name),
            "FileFunction": "%s,1,%d,%s" % (function, copper_layers, name),
            "FilePolarity": "Positive",
        })
    with open(job_path, "w") as f:
        json.dump(job, f, indent=2)
        f.write("\n")


def plot(board_path, out_dir):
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
    options.SetCreateGerberJobFile(False)  # written below, naming exactly the files plotted here
    options.SetSubtractMaskFromSilk(False)
    options.SetPlotFrameRef(False)
    options.SetUseAuxOrigin(False)
    options.SetDrillMarksType(pcbnew.PCB_PLOT_PARAMS.NO_DRILL_SHAPE)

    job = pcbnew.GERBER_JOBFILE_WRITER(board)
    layers = [layer for layer in board.GetEnabledLayers().Seq()]
    wanted = {pcbnew.Edge_Cuts, pcbnew.F_Mask, pcbnew.B_Mask, pcbnew.F_Paste, pcbnew.B_Paste, pcbnew.F_SilkS,
              pcbnew.B_SilkS}
    for layer in layers:
        if not (pcbnew.IsCopperLayer(layer) or layer in wanted):
            continue
        suffix = board.GetLayerName(layer).replace(".", "_")
        controller.SetLayer(layer)
        controller.OpenPlotfile(suffix, pcbnew.PLOT_FORMAT_GERBER, suffix)
        controller.PlotLayer()
        path = controller.GetPlotFileName()
        controller.ClosePlot()
        job.AddGbrFile(layer, os.path.basename(path))
        print(os.path.basename(path))

    drill = pcbnew.EXCELLON_WRITER(board)
    drill.SetOptions(False, False, pcbnew.wxPoint(0, 0), False)  # plated and non-plated holes apart
    drill.SetFormat(True)  # metric
    drill.CreateDrillandMapFilesSet(out_dir, True, False)

    job_path = os.path.join(out_dir, stem + "-job.gbrjob")
    job.CreateJobFile(job_path)
    add_drill_files(job_path, stem, board.GetCopperLayerCount())
    for name in sorted(os.listdir(out_dir)):
        print(name, os.path.getsize(os.path.join(out_dir, name)))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    plot(sys.argv[1], sys.argv[2])
