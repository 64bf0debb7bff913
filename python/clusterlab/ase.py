"""clusterlab.ase: our Lennard-Jones energy as an ASE calculator.

    from clusterlab.ase import LennardJones
    atoms.calc = LennardJones(sigma=3.405, epsilon=0.0104)
    atoms.get_potential_energy(), atoms.get_forces()

The pair energy is ASE's own, 4 epsilon ((sigma/r)^12 - (sigma/r)^6), over every
pair (no cut-off, no shift, no smoothing), computed by the library's fused sweep.
It agrees with ase.calculators.lj.LennardJones given a cut-off rc beyond the
cluster (ASE shifts every pair by its energy at rc, which such an rc makes
vanishingly small).
"""

import numpy as np
from ase.calculators.calculator import Calculator, all_changes

from ._clusterlab import _lj_energy_forces


class LennardJones(Calculator):
    """LennardJones(sigma=1.0, epsilon=1.0): ASE calculator of the Lennard-Jones energy.

    sigma in ASE's length (angstrom: argon's is 3.405), epsilon in its energy (eV).
    Gives energy, free_energy, forces and energies (each atom's half of its pair
    terms) of a cluster; periodic cells are not handled (a ValueError).
    """

    implemented_properties = ["energy", "free_energy", "forces", "energies"]
    default_parameters = {"sigma": 1.0, "epsilon": 1.0}
    nolabel = True

    def __init__(self, sigma=1.0, epsilon=1.0, **kwargs):
        Calculator.__init__(self, sigma=sigma, epsilon=epsilon, **kwargs)
        if not (float(sigma) > 0.0 and np.isfinite(sigma)):
            raise ValueError("sigma must be a positive length, not %r" % (sigma,))
        if not np.isfinite(epsilon):
            raise ValueError("epsilon must be a finite energy, not %r" % (epsilon,))

    def calculate(self, atoms=None, properties=None, system_changes=all_changes):
        if properties is None:
            properties = self.implemented_properties
        Calculator.calculate(self, atoms, properties, system_changes)
        if self.atoms.pbc.any():
            raise ValueError("clusterlab.ase.LennardJones computes clusters: no periodic cell")
        energy, forces, energies = _lj_energy_forces(
            self.atoms.positions, float(self.parameters.sigma), float(self.parameters.epsilon),
            "energies" in properties)
        self.results["energy"] = energy
        self.results["free_energy"] = energy
        self.results["forces"] = forces
        if energies is not None:
            self.results["energies"] = energies
