"""Pictures: PNG bytes, the files of clustertool render byte for byte, the figures."""

import re

import pytest

import clusterlab

PNG = b"\x89PNG\r\n\x1a\n"


@pytest.mark.parametrize("out, options, flags", [
    ("p.png", {}, []),
    ("p_fit.png", dict(fit=True, shaded=True, width=300, height=200), ["--fit", "--shaded", "--size", "300x200"]),
    ("p_labels.png", dict(labels=True, rotate=(30, 0, 10), background="black"),
     ["--labels", "--rotate", "30,0,10", "--background", "black"]),
    ("p_look.png", dict(projection="orthographic", colour="class", outline=True, antialias=2),
     ["--projection", "orthographic", "--colour", "class", "--outline", "--antialias", "2"]),
    ("p_one.png", dict(colour="#3366cc", mode=2), ["--colour", "one", "#3366cc", "--mode", "2"]),
    ("p.svg", dict(fit=True), ["--fit"]),
    ("p.pdf", dict(fit=True, colour="red"), ["--fit", "--colour", "one", "red"]),
])
def test_render_writes_what_clustertool_render_writes(sample, tool, out, options, flags):
    sample("ico13.txt")
    tool("render", "ico13.txt", "-o", "cli_" + out, *flags)
    clusterlab.render(clusterlab.read("ico13.txt"), out, **options)
    ours, theirs = open(out, "rb").read(), open("cli_" + out, "rb").read()
    if out.endswith(".svg"):
        # cairo numbers the surfaces of a process in turn: the figure of a process that
        # drew others before has a later number, and nothing else differs.
        ours, theirs = (re.sub(rb"surface\d+", b"surface", t) for t in (ours, theirs))
    assert ours == theirs


def test_png_bytes_are_the_png_file_and_a_notebook_shows_a_cluster(sample):
    c = clusterlab.read(sample("ico13.txt"))
    b = clusterlab.png_bytes(c, 200, 150)
    assert b.startswith(PNG)
    clusterlab.render(c, "p.png", 200, 150)
    assert open("p.png", "rb").read() == b
    assert c._repr_png_().startswith(PNG)
    clusterlab.render(c, "p.pdf")
    assert open("p.pdf", "rb").read(5) == b"%PDF-"


@pytest.mark.parametrize("options, line", [
    (dict(width=0), "--size"),
    (dict(antialias=9), "--antialias"),
    (dict(background="grey"), "--background"),
    (dict(rotate=(1, 2)), "--rotate"),
    (dict(colour="mauve"), "bad colour 'mauve'"),
    (dict(projection="fisheye"), "--projection"),
])
def test_bad_picture_options_raise_the_commands_line(sample, options, line):
    c = clusterlab.read(sample("ico13.txt"))
    with pytest.raises(ValueError, match=line):
        clusterlab.render(c, "p.png", **options)
    import os
    assert not os.path.exists("p.png")
