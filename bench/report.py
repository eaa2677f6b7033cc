"""Turns the benchmarks' output (Google Benchmark JSON, `RESULT name value unit` lines) into
one table of figure, anchor, ratio and goal. Used by bench/run."""

import json
import sys
from pathlib import Path


def load_gbench(path):
    """Median cpu and real time in ms of every benchmark, keyed by its name."""
    times = {}
    for row in json.loads(Path(path).read_text())["benchmarks"]:
        if row.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[row["time_unit"]]
        times[row["run_name"]] = (row["cpu_time"] * scale, row["real_time"] * scale)
    return times


def load_results(path):
    results = {}
    for line in Path(path).read_text().splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[0] == "RESULT":
            results[parts[1]] = float(parts[2])
    return results


def main(folder):
    out = Path(folder)
    search = load_gbench(out / "search.json")
    text = load_gbench(out / "text.json")
    download = load_results(out / "download.txt")
    tags = load_results(out / "tags.txt")
    startup = load_results(out / "startup.txt")
    gap = load_results(out / "gui_gap.txt")

    rows = []  # (what, figure, anchor, ratio, goal, met)

    def timed(what, ours, anchor, limit, times, note=""):
        ours_cpu, ours_real = times[ours]
        anchor_cpu, anchor_real = times[anchor]
        ratio = ours_cpu / anchor_cpu
        rows.append((what, f"{ours_cpu:.2f} ms", f"{anchor_cpu:.2f} ms", f"{ratio:.2f}",
                     f"<= {limit}x" if limit else "-",
                     ("yes" if ratio <= limit else "NO") if limit else "info"))
        rows.append(("  (wall time)" + note, f"{ours_real:.2f} ms", f"{anchor_real:.2f} ms",
                     f"{ours_real / anchor_real:.2f}", "-", "info"))

    for records in (500, 5000):
        timed(f"search {records} records (cpu)", f"BM_SearchSongs/{records}",
              f"BM_BareSearchAnchor/{records}", 4, search)
    ours_growth = search["BM_SearchSongs/5000"][0] / search["BM_SearchSongs/500"][0]
    anchor_growth = search["BM_BareSearchAnchor/5000"][0] / search["BM_BareSearchAnchor/500"][0]
    # Linear: ten times the records in at most 12 times the time (20 % slack for noise).
    rows.append(("search growth 500 -> 5000", f"{ours_growth:.2f}x", f"{anchor_growth:.2f}x",
                 f"{ours_growth / 10:.2f}", "<= 1.2 of linear",
                 "yes" if ours_growth <= 12 else "NO"))
    timed("100 resolutions (cpu)", "BM_Resolve100", "BM_BareCurl100", 1.5, search)

    for records in (500, 5000):
        timed(f"RegexObject {records} records (cpu)", f"BM_RegexObjectSongs/{records}",
              f"BM_BarePcre2Songs/{records}", None, text)
        timed(f"Utf8ToAnsi {records} records (cpu)", f"BM_Utf8ToAnsi/{records}",
              f"BM_BareIcuUtf8ToGbk/{records}", None, text)

    for size in (50, 200):
        ratio = download[f"download_{size}_ratio"]
        limit = 0.9 if size == 200 else None
        rows.append((f"download {size} MB throughput", f"{download[f'download_{size}_mbps']:.0f} MB/s",
                     f"{download[f'download_{size}_curl_mbps']:.0f} MB/s", f"{ratio:.2f}",
                     ">= 0.9x" if limit else "-",
                     ("yes" if ratio >= limit else "NO") if limit else "info"))
        rows.append((f"download {size} MB peak RSS", f"{download[f'download_{size}_peak_kb']:.0f} KiB",
                     f"{download[f'download_{size}_curl_peak_kb']:.0f} KiB",
                     f"{download[f'download_{size}_peak_kb'] / download[f'download_{size}_curl_peak_kb']:.2f}",
                     "-", "info"))
    peak50, peak200 = download["download_50_peak_kb"], download["download_200_peak_kb"]
    # Four times the file may cost at most a few pages of noise, not memory in proportion.
    flat = peak200 <= peak50 * 1.05 + 512
    rows.append(("download peak RSS 200 vs 50 MB", f"{peak200:.0f} KiB", f"{peak50:.0f} KiB",
                 f"{peak200 / peak50:.2f}", "flat (+5%)", "yes" if flat else "NO"))

    share = tags["tags_share_percent"]
    rows.append(("tagging 10 MB song / its download", f"{tags['tags_10mb_ms']:.1f} ms",
                 f"{tags['tags_download_10mb_ms']:.1f} ms (loopback)", f"{share / 100:.2f}",
                 "<= 0.10", "yes" if share <= 10 else "NO"))

    rows.append(("start-up to window shown", f"{startup['startup_ms']:.1f} ms",
                 f"{startup['startup_anchor_ms']:.1f} ms", f"{startup['startup_ratio']:.2f}",
                 "<= 2x", "yes" if startup["startup_ratio"] <= 2 else "NO"))
    rows.append(("start-up peak RSS", f"{startup['startup_peak_kb']:.0f} KiB",
                 f"{startup['startup_anchor_peak_kb']:.0f} KiB",
                 f"{startup['startup_peak_kb'] / startup['startup_anchor_peak_kb']:.2f}", "-", "info"))

    rows.append(("longest GUI loop gap, busy", f"{gap['gui_gap_ms']:.1f} ms",
                 f"{gap['gui_gap_idle_ms']:.1f} ms (idle)", "-", "< 50 ms",
                 "yes" if gap["gui_gap_ms"] < 50 else "NO"))
    rows.append(("  worst round", f"{gap['gui_gap_max_ms']:.1f} ms", "", "-", "-", "info"))

    header = ("figure", "zevo", "anchor", "ratio", "goal", "met")
    widths = [max(len(str(row[i])) for row in rows + [header]) for i in range(len(header))]
    line = "  ".join("{:<%d}" % w for w in widths)
    print(line.format(*header))
    print("  ".join("-" * w for w in widths))
    for row in rows:
        print(line.format(*row))
    missed = [row[0] for row in rows if row[5] == "NO"]
    print()
    print("all goals met" if not missed else "goals missed: " + ", ".join(missed))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
