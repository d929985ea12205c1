"""The ufuncs on chunked dask arrays, unchanged: dask's threaded scheduler and
a distributed.LocalCluster of worker processes on this machine, each
compared bit for bit with the in-memory result."""
import os

import dask.array as da
import distributed
import numpy as np
import pytest

import orv_kestle_math as k
from conftest import same_bits


@pytest.fixture(scope="module")
def data():
    g = np.random.default_rng(26)
    x = g.uniform(-8, 110, size=200_000).astype(np.longdouble)
    y = g.uniform(-3, 3, size=200_000).astype(np.longdouble)
    return x, y


def test_threaded_scheduler(data):
    x, y = data
    dx = da.from_array(x, chunks=25_000)
    dy = da.from_array(y, chunks=25_000)
    lazy = k.erfc(dx)
    assert isinstance(lazy, da.Array) and lazy.dtype == np.longdouble
    assert same_bits(lazy.compute(scheduler="threads", num_workers=4), k.erfc(x))
    # Broadcasting and a binary ufunc across chunks of different shapes.
    grid = k.hypot(dx[:4000].reshape(40, 100).rechunk((10, 50)), dy[:100])
    assert same_bits(grid.compute(scheduler="threads"), k.hypot(x[:4000].reshape(40, 100), y[:100]))
    with np.errstate(invalid="ignore"):
        assert np.array_equal(k.lround(dx).compute(scheduler="threads"), k.lround(x))


def test_distributed_local_cluster_of_processes(data):
    x, _ = data
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True, dashboard_address=None,
                                  scheduler_port=0, host="127.0.0.1", silence_logs=40) as cluster, \
            distributed.Client(cluster) as client:
        assert all(w.get("type") == "Worker" for w in client.scheduler_info()["workers"].values())
        pids = set(client.run(os.getpid).values())
        assert len(pids) == 2 and os.getpid() not in pids
        dx = da.from_array(x, chunks=25_000)
        result = k.erfc(dx).compute()
        assert same_bits(result, k.erfc(x))
        # The workers computed it: a future's result comes back from a worker process.
        future = client.submit(k.tgamma, x[:1000])
        assert same_bits(future.result(), k.tgamma(x[:1000]))
