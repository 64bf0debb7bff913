"""docs/python.md: every Python block of the worked session runs, in turn, in a folder
holding the sample cluster."""

import contextlib
import io
import re

import pytest

from conftest import SOURCE


def blocks():
    text = (SOURCE / "docs" / "python.md").read_text()
    return re.findall(r"```python\n(.*?)```", text, re.S)


def test_the_worked_session_runs(sample):
    pytest.importorskip("ase")
    sample("to38.txt")
    found = blocks()
    assert len(found) >= 5
    namespace = {}
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        for code in found:
            exec(compile(code, "docs/python.md", "exec"), namespace)
    printed = out.getvalue()
    assert "relaxed: -173.92842659" in printed
    assert "new best of 13: -44.326801" in printed
    assert "best of 38: -173.928426" in printed
    for f in ("to38-relaxed.txt", "to38-relaxed.xyz", "records.png", "to38.png", "to38-bfgs.xyz", "da038.000"):
        assert open(f, "rb").read(1), f
