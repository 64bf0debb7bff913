"""clusterlab: Lennard-Jones clusters from Python.

The library of clusterlab, kelvix and clustertool as a Python module: clusters and
their files (our cluster files, XYZ and extended XYZ trajectories, coordinate lists)
with their positions as numpy arrays, the viewer's energies, relax (kelvix's passes
or L-BFGS to convergence), the analysis clustertool info prints, the best-energy
table and its record files, the unattended search, pictures, and the round trip to
ASE (clusterlab.ase.LennardJones is an ASE calculator).

Lengths: our unit puts the pair minimum at 1 (rmin); XYZ files and lists are in sigma
(the pair minimum at 2^(1/6)) unless they say otherwise; ASE works in angstrom, with
argon's sigma 3.405 unless another is named. Energies are in epsilon.

    >>> import clusterlab
    >>> c = clusterlab.read("to38.txt")
    >>> clusterlab.energy(c)
    >>> r = clusterlab.relax(c)
    >>> clusterlab.search(38, steps=2000, seed=7, walkers=1, on_best=print)

Bad input raises clusterlab.Error with the command line's line: InputError (also a
ValueError), MissingFileError (also a FileNotFoundError), WriteError (also an
OSError); a wrong array raises TypeError or ValueError.
"""

from ._clusterlab import (  # noqa: F401
    ARGON_SIGMA_ANGSTROM,
    LARGEST_RECORD_SIZE,
    Analysis,
    Best,
    Cluster,
    Comparison,
    Error,
    GrowthSite,
    InputError,
    MissingFileError,
    RecordResult,
    RelaxResult,
    SearchResult,
    SizeSummary,
    StopToken,
    Table,
    WriteError,
    analyse,
    compare,
    energy,
    energy_gradient,
    file_text,
    gradient_norm,
    growth_site,
    growth_site_probe_energy,
    kelvix_program,
    particle_energies,
    png_bytes,
    read,
    read_frames,
    relax,
    render,
    search,
    write,
)

__all__ = [
    "ARGON_SIGMA_ANGSTROM", "LARGEST_RECORD_SIZE", "Analysis", "Best", "Cluster", "Comparison",
    "Error", "GrowthSite", "InputError", "MissingFileError", "RecordResult", "RelaxResult",
    "SearchResult", "SizeSummary", "StopToken", "Table", "WriteError", "analyse", "compare",
    "energy", "energy_gradient", "file_text", "gradient_norm", "growth_site",
    "growth_site_probe_energy", "kelvix_program", "particle_energies", "png_bytes", "read",
    "read_frames", "relax", "render", "search", "write",
]

_RMIN_PER_SIGMA = 2.0 ** (1.0 / 6.0)


def _sigma_of(units):
    """Sigma in angstrom named by "angstrom" (argon's) or "angstrom:SIGMA"."""
    name = units.strip().lower()
    if name == "angstrom":
        return ARGON_SIGMA_ANGSTROM
    if name.startswith("angstrom:"):
        return float(name.split(":", 1)[1])
    raise InputError("ASE works in angstrom: units is angstrom or angstrom:SIGMA, not '%s'" % units)


def _from_ase(cls, atoms, units="angstrom"):
    """Cluster.from_ase(atoms, units="angstrom") -> Cluster

    A cluster of an ASE Atoms object, its positions in angstrom. ASE works in
    angstrom: "angstrom" takes argon's sigma, 3.405 angstrom, as --units angstrom
    does; "angstrom:SIGMA" names another. The symbols come along (an XYZ file
    written of the cluster keeps them).
    """
    _sigma_of(units)
    c = cls(atoms.get_positions(), units=units)
    c.symbols = list(atoms.get_chemical_symbols())
    return c


def _to_ase(self, units=None):
    """cluster.to_ase(units=None) -> ase.Atoms

    The cluster as an ASE Atoms object in angstrom (ASE's unit): a cluster in
    angstrom keeps its sigma, any other takes argon's sigma, 3.405 angstrom, unless
    units ("angstrom:SIGMA") names another. The symbols are the cluster's (argon, Ar,
    where it has none). Needs ASE (Debian's python3-ase).
    """
    from ase import Atoms

    if units is None:
        units = self.units if self.units.startswith("angstrom") else "angstrom"
    sigma = _sigma_of(units)
    positions = self.in_our_unit() * (_RMIN_PER_SIGMA * sigma)
    symbols = self.symbols if len(self.symbols) == len(self) else ["Ar"] * len(self)
    return Atoms(symbols=symbols, positions=positions)


def _repr_png_(self):
    """The picture a notebook shows: png_bytes(cluster, 400, 400, fit=True)."""
    return png_bytes(self, 400, 400, fit=True)


Cluster.from_ase = classmethod(_from_ase)
Cluster.to_ase = _to_ase
Cluster._repr_png_ = _repr_png_
