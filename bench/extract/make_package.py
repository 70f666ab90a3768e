#!/usr/bin/env python3
"""make_package.py OUT.zip MEGABYTES ENTRIES: a deterministic update package of about that size.

Entries lie in nested folders; half of them hold text-like data that compresses well, half
random bytes that do not (as program files and resources do). One entry when ENTRIES is 1.
"""
import random
import sys
import zipfile


def main():
    out, megabytes, entries = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(20240101)
    total = megabytes * 1024 * 1024
    weights = [rng.uniform(0.2, 1.8) for _ in range(entries)]
    scale = total / sum(weights)
    words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(400)]
    with zipfile.ZipFile(out, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for i in range(entries):
            size = int(weights[i] * scale)
            if i % 2 == 0:
                parts, length = [], 0
                while length < size:
                    w = rng.choice(words) + b" "
                    parts.append(w)
                    length += len(w)
                data = b"".join(parts)[:size]
            else:
                data = rng.randbytes(size)
            name = "pkg/d%02d/s%02d/file%05d.%s" % (i % 20, (i // 20) % 5, i, "txt" if i % 2 == 0 else "bin")
            z.writestr(name, data)


if __name__ == "__main__":
    main()
