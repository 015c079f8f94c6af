#!/usr/bin/python3
"""vornis-index at scale: the job's time with 4 workers against 1 on the same
generated input, in one run, with the store's bytes per node and the build
time per worker.

    bench/index/bench_index.py [--nodes 1000000,10000000] [--keep-largest DIR]

The input is a sized path list (find's "%s\\t%p" lines, one per file) in 64
files, one subtree of folders per file as an inventory's partitions are,
generated into a temporary folder beside the stores and deleted after. Not
run in CI (see docs/store.md for the figures).
"""

import argparse
import json
import multiprocessing
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "index"))

FILES = 64
FANOUT = 12       # folders per folder
FILES_PER = 24    # files per deepest folder


def shape(nodes):
    """Folder levels below each partition's top so that 64 partitions hold
    about nodes entries: (depth of folders, files per deepest folder)."""
    per = nodes / FILES
    depth = 0
    while True:
        folders = sum(FANOUT ** d for d in range(depth + 1))
        files = FANOUT ** depth * FILES_PER
        if folders + files >= per or depth > 8:
            break
        depth += 1
    leaves = FANOUT ** depth
    files = max(1, round((per - sum(FANOUT ** d for d in range(depth + 1))) / leaves))
    return depth, files


def generate_one(args):
    """One partition's lines: every file of its subtree, in depth-first order."""
    folder, k, depth, files = args
    import random

    rng = random.Random(k)
    path = os.path.join(folder, f"part-{k}.txt")
    with open(path, "w", buffering=1 << 22) as out:
        def walk(prefix, d):
            if d == depth:
                sizes = [rng.randrange(1, 1 << 20) for _ in range(files)]
                out.write("".join(f"{s}\t{prefix}/file-{i}.dat\n" for i, s in enumerate(sizes)))
                return
            for i in range(FANOUT):
                walk(f"{prefix}/dir-{i}", d + 1)
        walk(f"inventory/part-{k}", 0)
    return os.path.getsize(path)


def generate(folder, nodes):
    depth, files = shape(nodes)
    with multiprocessing.Pool(min(8, os.cpu_count() or 1)) as pool:
        sizes = pool.map(generate_one, [(folder, k, depth, files) for k in range(FILES)])
    return sum(sizes)


def run_job(inputs, output, workers):
    from distributed import Client, LocalCluster

    from vornis_index import job

    options = argparse.Namespace(inputs=[inputs], output=output, weight=None, chunk=None, buckets=None,
                                 format=None, workers=workers, scheduler=None, quiet=True)
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=":0",
                      silence_logs=40, memory_limit=0) as cluster, Client(cluster) as client:
        client.wait_for_workers(workers)
        start = time.monotonic()
        manifest = job.build(options, client, workers, job.Progress(sys.stderr, False))
        seconds = time.monotonic() - start
    return manifest, seconds


def folder_bytes(path):
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, names in os.walk(path) for f in names)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nodes", default="1000000,10000000")
    parser.add_argument("--workers", default="1,4")
    parser.add_argument("--work", default=None, help="the folder for the inputs and stores (default: /tmp)")
    parser.add_argument("--keep-largest", default=None, metavar="DIR",
                        help="move the largest size's last store there")
    options = parser.parse_args()
    sizes = [int(n) for n in options.nodes.split(",")]
    counts = [int(w) for w in options.workers.split(",")]
    work = tempfile.mkdtemp(prefix="vornis-index-bench-", dir=options.work)
    results = []
    try:
        for nodes in sizes:
            free = shutil.disk_usage(work).free
            if free < nodes * 200:
                print(f"{nodes:,} nodes: {free / 2**30:.0f} GiB free, about {nodes * 200 / 2**30:.0f} "
                      "GiB needed; skipped", file=sys.stderr)
                continue
            inputs = os.path.join(work, f"in-{nodes}")
            os.makedirs(inputs)
            t = time.monotonic()
            input_bytes = generate(inputs, nodes)
            print(f"generated {input_bytes:,} bytes in {time.monotonic() - t:.0f} s", file=sys.stderr)
            timing = {}
            for workers in counts:
                out = os.path.join(work, f"store-{nodes}-{workers}")
                manifest, seconds = run_job(inputs, out, workers)
                disk = folder_bytes(out)
                timing[workers] = seconds
                results.append({"nodes": manifest["nodes"], "workers": workers, "seconds": round(seconds, 1),
                                "bytesPerNode": round(disk / manifest["nodes"], 1),
                                "inputBytesPerNode": round(input_bytes / manifest["nodes"], 1),
                                "workerSecondsPerMillionNodes": round(seconds * workers / manifest["nodes"] * 1e6, 2),
                                "ratioToOneWorker": round(seconds / timing[counts[0]], 3)})
                print(json.dumps(results[-1]), flush=True)
                if options.keep_largest and nodes == sizes[-1] and workers == counts[-1]:
                    target = os.path.join(options.keep_largest, f"inventory-{nodes}")
                    shutil.rmtree(target, ignore_errors=True)
                    shutil.move(out, target)
                    print(f"kept {target}", file=sys.stderr)
                else:
                    shutil.rmtree(out)
            shutil.rmtree(inputs)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
