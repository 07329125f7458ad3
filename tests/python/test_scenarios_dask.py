"""examples/scenarios_dask.py on a local Dask cluster of two worker processes: every scenario's result
is the one a serial run in this process gives."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

import pytest

distributed = pytest.importorskip("distributed", reason="dask[distributed] is a test extra (pip install '.[test]')")

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"


@pytest.fixture
def sweep(monkeypatch):
    # The workers are spawned with this process's sys.path, so they import the example too.
    monkeypatch.syspath_prepend(str(EXAMPLES))
    monkeypatch.delenv("COPT_HOME", raising=False)  # the bundled runtime, here and in the workers
    import scenarios_dask

    return scenarios_dask


def test_every_scenario_on_two_worker_processes_matches_a_serial_run(sweep):
    scenarios = sweep.make_scenarios(12)
    serial = sweep.solve_serially(scenarios)
    assert [result["name"] for result in serial] == [scenario["name"] for scenario in scenarios]
    assert all(result["status"] == "optimal" and result["plan"] is not None for result in serial)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        on_dask = sweep.solve_on_dask(client, scenarios)
        worker_pids = set(client.run(os.getpid).values())
    assert on_dask == serial
    assert len(worker_pids) == 2 and os.getpid() not in worker_pids


def test_the_example_prints_every_scenario_and_the_best(sweep):
    env = {key: value for key, value in os.environ.items() if key != "COPT_HOME"}
    run = subprocess.run([sys.executable, str(EXAMPLES / "scenarios_dask.py"), "--scenarios", "4", "--workers", "2"],
                         env=env, check=True, capture_output=True, text=True, timeout=120)
    lines = run.stdout.splitlines()
    expected = sweep.solve_serially(sweep.make_scenarios(4))
    assert [line.split()[:2] for line in lines[:-1]] == [[result["name"], "optimal"] for result in expected]
    best = max(expected, key=lambda result: result["revenue"])
    assert lines[-1] == f"best scenario: {best['name']} ({best['revenue']:.2f})"
