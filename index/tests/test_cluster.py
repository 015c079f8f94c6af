"""The job against a separately started cluster: a dask-scheduler and two
dask-worker processes on this machine (free ports), stopped at the end even
when the test fails; the store it writes is the local cluster's."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from vornis_index import store  # noqa: E402

INDEX = os.environ.get("VORNIS_INDEX", os.path.join(HERE, "..", "..", "build", "bin", "vornis-index"))


def program(name):
    found = shutil.which(name, path="/usr/bin") or shutil.which(name)
    if not found:
        raise unittest.SkipTest(f"{name} is not installed (python3-distributed)")
    return found


def arrays(path):
    s = store.Store(path)
    levels = s.check()
    return [{k: (v.tolist() if hasattr(v, "tolist") else v) for k, v in level.items()} for level in levels], \
        s.label_index().tolist()


class ClusterTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vornis-index-cluster-")
        self.processes = []

    def tearDown(self):
        for p in self.processes:
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
        for p in self.processes:
            try:
                p.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, args):
        log = open(os.path.join(self.folder, f"process-{len(self.processes)}.log"), "wb")
        p = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT, cwd=self.folder, start_new_session=True)
        log.close()
        self.processes.append(p)
        return p

    def scheduler_address(self, info):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if os.path.exists(info):
                try:
                    with open(info) as f:
                        return json.load(f)["address"]
                except (ValueError, KeyError):
                    pass
            self.assertIsNone(self.processes[0].poll(), "the scheduler stopped")
            time.sleep(0.2)
        self.fail("the scheduler did not start")

    def test_a_separate_scheduler_and_two_workers(self):
        info = os.path.join(self.folder, "scheduler.json")
        self.start([program("dask-scheduler"), "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                    "--scheduler-file", info])
        address = self.scheduler_address(info)
        for _ in range(2):
            self.start([program("dask-worker"), address, "--nthreads", "1", "--no-dashboard",
                        "--host", "127.0.0.1", "--local-directory", self.folder])
        from distributed import Client

        with Client(address, timeout="30s") as client:  # both workers in before the job counts them
            client.wait_for_workers(2, timeout=120)
        lines = subprocess.run(["find", "python3", "-printf", "%s\t%p\n"], cwd="/usr/share/doc", check=True,
                               stdout=subprocess.PIPE).stdout.splitlines(True)
        folder = os.path.join(self.folder, "in")
        os.makedirs(folder)
        for k in range(3):
            with open(os.path.join(folder, f"part-{k}.txt"), "wb") as f:
                f.writelines(lines[k::3])
        remote = os.path.join(self.folder, "remote")
        run = subprocess.run([INDEX, "-o", remote, "--scheduler", address, folder], stderr=subprocess.PIPE,
                             text=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("2 workers at " + address, run.stderr)
        local = os.path.join(self.folder, "local")
        run = subprocess.run([INDEX, "-o", local, "--workers", "1", folder], stderr=subprocess.PIPE,
                             text=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(remote, "manifest.json")) as f:
            self.assertEqual(json.load(f)["job"]["workers"], 2)
        self.assertEqual(arrays(remote), arrays(local))
        # The cluster is still there for the next job: the client left, nothing stopped.
        self.assertTrue(all(p.poll() is None for p in self.processes))


if __name__ == "__main__":
    unittest.main()
