#!/usr/bin/env python3
"""Download throughput of our engine (xldl.dll) under Wine from a local server on loopback,
beside a bare WinINet read loop under the same Wine (the platform's floor) and curl, all in the
same run from the same server; CPU time per MB and peak memory of the downloading process, with
a smaller file to show that the engine's memory does not grow with the file.

usage: bench/download/run.py [BUILD_DIR] [--runs N] [--size-mb MB] [--save-dir DIR]
Builds nothing: BUILD_DIR (default build/win32) must hold the bench_download target.
"""
import argparse
import hashlib
import os
import shutil
import socket
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_file(path, size):
    block = os.urandom(1 << 20)
    with open(path, "wb") as f:
        for i in range(size >> 20):
            f.write(block[i % 251:] + block[:i % 251])  # no two megabytes alike


def digest(path):
    h = hashlib.sha1()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 22), b""):
            h.update(chunk)
    return h.hexdigest()


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_wine(build, exe, mode, url, out_dir, name):
    cmd = [os.path.join(ROOT, "scripts", "wine-run.sh"), "--build", build, exe, mode, url, winpath(out_dir), name]
    done = subprocess.run(cmd, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    fields = done.stdout.strip().split()
    if done.returncode != 0 or len(fields) != 5:
        sys.exit("bench_download %s failed: %s %s" % (mode, done.stdout, done.stderr))
    seconds, nbytes, cpu, peak_ws, peak_private = fields
    return {"seconds": float(seconds), "bytes": int(nbytes), "cpu": float(cpu),
            "peak_ws": int(peak_ws), "peak_private": int(peak_private)}


def run_curl(url, out_path):
    # curl's own timer gives the transfer alone; /usr/bin/time gives CPU time and peak memory.
    cmd = ["/usr/bin/time", "-f", "%U %S %M", "curl", "-s", "-f", "-o", out_path, "-w", "%{time_total}", url]
    done = subprocess.run(cmd, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        sys.exit("curl failed: " + done.stderr)
    user, system, max_kb = done.stderr.strip().splitlines()[-1].split()
    return {"seconds": float(done.stdout), "bytes": os.path.getsize(out_path), "cpu": float(user) + float(system),
            "peak_ws": int(max_kb) * 1024, "peak_private": None}


def run_dd(out_path, size_mb):
    # The system's own cost of writing a new file of that size, without any network.
    cmd = ["/usr/bin/time", "-f", "%U %S %M", "dd", "if=/dev/zero", "of=" + out_path, "bs=1M",
           "count=%d" % size_mb, "status=none"]
    began = time.perf_counter()
    done = subprocess.run(cmd, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    elapsed = time.perf_counter() - began
    if done.returncode != 0:
        sys.exit("dd failed: " + done.stderr)
    user, system, max_kb = done.stderr.strip().splitlines()[-1].split()
    return {"seconds": elapsed, "bytes": os.path.getsize(out_path),
            "cpu": float(user) + float(system), "peak_ws": int(max_kb) * 1024, "peak_private": None}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "win32"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--size-mb", type=int, default=256)
    parser.add_argument("--save-dir", help="folder for the downloaded files (default: a tmpfs folder when there is one)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    exe = None
    for dirpath, _, names in os.walk(os.path.join(build, "bench")):
        if "bench_download.exe" in names and "xldl.dll" in names:
            exe = os.path.join(dirpath, "bench_download.exe")
    if not exe:
        sys.exit("no bench_download.exe beside xldl.dll under %s/bench: build the bench_download target" % build)

    work = os.path.join(build, "bench-download-work")
    shutil.rmtree(work, ignore_errors=True)
    docs = os.path.join(work, "root")
    os.makedirs(docs)
    # Saved files go to memory when the machine has a tmpfs: disk write-back makes the
    # figures of a loopback download swing by a factor of two.
    if args.save_dir:
        out = os.path.abspath(args.save_dir)
    elif os.path.isdir("/dev/shm"):
        out = "/dev/shm/repliqo-bench-download-%d" % os.getpid()
    else:
        out = os.path.join(work, "out")
    os.makedirs(out, exist_ok=True)
    big, small = "big.bin", "small.bin"
    small_mb = max(1, args.size_mb // 8)
    make_file(os.path.join(docs, big), args.size_mb << 20)
    make_file(os.path.join(docs, small), small_mb << 20)
    big_digest = digest(os.path.join(docs, big))

    def fresh(name):
        path = os.path.join(out, name)
        if os.path.exists(path):
            os.remove(path)
        return name

    port = free_port()
    url = "http://127.0.0.1:%d/" % port
    methods = [  # label, size in MB, run
        ("bare WinINet loop (read only)", args.size_mb,
         lambda: run_wine(build, exe, "bare", url + big, out, fresh("bare.bin"))),
        ("bare WinINet loop + file write", args.size_mb,
         lambda: run_wine(build, exe, "bare_write", url + big, out, fresh("bare.bin"))),
        ("our engine (xldl.dll)", args.size_mb, lambda: run_wine(build, exe, "engine", url + big, out, fresh(big))),
        ("our engine, %d MB file" % small_mb, small_mb,
         lambda: run_wine(build, exe, "engine", url + small, out, fresh(small))),
        ("curl (native) + file write", args.size_mb, lambda: run_curl(url + big, os.path.join(out, fresh("curl.bin")))),
        ("native file write alone (dd)", args.size_mb, lambda: run_dd(os.path.join(out, fresh("dd.bin")), args.size_mb)),
    ]
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "tests", "support", "http_server.py"), "serve",
                               "--port", str(port), "--root", docs, "--log", os.path.join(work, "requests.log"),
                               "--idle-exit", "600"],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    results = {label: [] for label, _, _ in methods}
    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.1)
        run_wine(build, exe, "bare", url + big, out, "warm.bin")  # untimed: Wine and the page cache warm up
        # Rounds of every method in turn, so that a slow phase of the machine hits all alike.
        for _ in range(args.runs):
            for label, size_mb, run in methods:
                r = run()
                if r["bytes"] != size_mb << 20:
                    sys.exit("%s fetched %d bytes, not %d" % (label, r["bytes"], size_mb << 20))
                results[label].append(r)
            if digest(os.path.join(out, big)) != big_digest:
                sys.exit("the engine's file differs from the served one")
            for name in os.listdir(out):
                os.remove(os.path.join(out, name))
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)
        if not args.save_dir:
            shutil.rmtree(out, ignore_errors=True)

    rows = []
    for label, size_mb, _ in methods:
        rs = results[label]
        private = [r["peak_private"] for r in rs if r["peak_private"] is not None]
        rows.append((label, statistics.median(size_mb / r["seconds"] for r in rs),
                     statistics.median(r["cpu"] / size_mb * 1000 for r in rs),
                     max(r["peak_ws"] for r in rs) / 1048576, max(private) / 1048576 if private else None))
    floor, floor_write = rows[0][1], rows[1][1]
    print("%d MB from 127.0.0.1, median of %d rounds, files saved under %s" % (args.size_mb, args.runs, out))
    print("%-32s %9s %9s %11s %10s %11s %12s" %
          ("method", "MB/s", "ratio", "ratio/write", "CPU ms/MB", "peak WS MB", "peak priv MB"))
    for label, mbps, cpu_ms, ws, private in rows:
        print("%-32s %9.1f %9.2f %11.2f %10.2f %11.1f %12s" %
              (label, mbps, mbps / floor, mbps / floor_write, cpu_ms, ws,
               "%.1f" % private if private is not None else "-"))
    print("ratio: to the bare read-only loop; ratio/write: to the bare loop that also writes the file")


if __name__ == "__main__":
    main()
