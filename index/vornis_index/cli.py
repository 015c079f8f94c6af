"""vornis-index -o STORE [--workers N | --scheduler ADDRESS] [--weight ATTR] INPUT..."""

import argparse
import os
import sys

from . import inputs, job, pathlist

USAGE = "vornis-index -o STORE [--workers N | --scheduler ADDRESS] [--weight ATTR] INPUT..."


def parse(argv):
    parser = argparse.ArgumentParser(
        prog="vornis-index", usage=USAGE,
        description="Builds a Vornis tree store from path lists or CSV/TSV id/parent tables "
                    "(files, or folders of files read in name order) on a Dask cluster.")
    parser.add_argument("inputs", nargs="+", metavar="INPUT")
    parser.add_argument("-o", "--output", required=True, metavar="STORE",
                        help="the store folder (replaced only when the job succeeds)")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--workers", type=int, metavar="N",
                       help="workers of the local cluster (default: the cores, at most 8)")
    where.add_argument("--scheduler", metavar="ADDRESS",
                       help="a running Dask scheduler (tcp://host:8786); its workers must see "
                            "the inputs and the store's folder at the same paths")
    parser.add_argument("--weight", metavar="ATTR",
                        help="the number attribute the layout weighs by (its subtree totals); "
                             "default: a sized list's size, else the node counts")
    parser.add_argument("--format", choices=inputs.FORMATS,
                        help="the inputs' format (default: by extension, else by the first line)")
    parser.add_argument("--chunk", type=int, help=argparse.SUPPRESS)
    parser.add_argument("--buckets", type=int, help=argparse.SUPPRESS)
    parser.add_argument("--quiet", action="store_true", help="no progress on standard error")
    options = parser.parse_args(argv)
    if options.workers is not None and options.workers < 1:
        parser.error("--workers: expected a number of at least 1")
    if options.chunk is not None and options.chunk < 1:
        parser.error("--chunk: expected a number of at least 1")
    return options


def connect(options):
    """A client of the given scheduler, or of a new local cluster (processes,
    one thread each, the dashboard on a free port); with the number of workers."""
    from distributed import Client, LocalCluster

    if options.scheduler:
        client = Client(options.scheduler, timeout="30s")
        workers = len(client.scheduler_info().get("workers", {}))
        if workers == 0:
            client.wait_for_workers(1, timeout=60)
            workers = len(client.scheduler_info()["workers"])
        ship_package(client)
        return client, None, workers
    workers = options.workers or min(8, os.cpu_count() or 1)
    cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                           dashboard_address=":0", silence_logs=40)
    return Client(cluster), cluster, workers


def ship_package(client):
    """This package to every worker of the cluster (and those joining
    later), so that workers started on their own run this job's code."""
    import tempfile
    import zipfile

    package = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory(prefix="vornis-index-") as folder:
        archive = os.path.join(folder, "vornis_index.zip")
        with zipfile.ZipFile(archive, "w") as z:
            for name in sorted(os.listdir(package)):
                if name.endswith(".py"):
                    z.write(os.path.join(package, name), f"vornis_index/{name}")
        client.upload_file(archive)


def main(argv=None):
    options = parse(sys.argv[1:] if argv is None else argv)
    progress = job.Progress(sys.stderr, options.quiet)
    try:
        files = inputs.list_files(options.inputs)
        inputs.choose_format(files, options.format)
    except inputs.InputError as error:
        print(f"vornis-index: {error}", file=sys.stderr)
        return 2
    client = cluster = None
    try:
        client, cluster, workers = connect(options)
        progress(f"{workers} worker{'s' if workers != 1 else ''} at {client.scheduler.address}")
        manifest = job.build(options, client, workers, progress)
    except (job.JobError, inputs.InputError, pathlist.CollisionError, OSError) as error:
        print(f"vornis-index: {error}", file=sys.stderr)
        return 1
    finally:
        if client is not None:
            client.close()
        if cluster is not None:
            cluster.close()
    bad = manifest["input"]["badRows"]
    progress(f"{options.output}: {manifest['nodes']:,} nodes on {len(manifest['levels'])} levels"
             + (f", {bad:,} bad rows left out (see the manifest's reports)" if bad else ""))
    for r in manifest["input"]["reports"]:
        print(f"{r['file']}:{r['line']}: {r['message']}", file=sys.stderr)
    return 0
