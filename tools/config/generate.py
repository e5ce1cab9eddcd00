#!/usr/bin/env python3
"""Game settings: checks assets/config/links.json and ads_standin.json and writes them to <out>/Data/.

    python3 tools/config/generate.py --src <repo> --out <contentdir> [--force]

The file holds the addresses the game may open in the browser (the sibling app's store
page, the video channel, the parents' menu link areas). Every address is empty or starts
with http:// or https://; anything else stops the build, because the game would refuse to
open it anyway. Keys starting with "_" are notes and are left out of the output.
Cached: nothing is written when the source and this script are unchanged (stamp in
<out>/.stamps/config.sha256).
"""

import argparse
import hashlib
import json
import os
import sys

STAMP_NAME = "config.sha256"
PLAIN_KEYS = ("siblingAppStore", "videoChannel")
AREA_FIELDS = ("androidURL", "iosURL", "amazonURL")


class ConfigError(Exception):
    pass


def check_address(value, where):
    if not isinstance(value, str):
        raise ConfigError(f"{where}: an address must be a string")
    if value and not (value.startswith("http://") or value.startswith("https://")):
        raise ConfigError(f"{where}: only http:// and https:// addresses can be opened, not {value!r}")
    if any(c.isspace() for c in value):
        raise ConfigError(f"{where}: an address has no blanks")
    return value


def check_links(data):
    """Returns the cleaned settings (notes dropped) or raises ConfigError."""
    if not isinstance(data, dict):
        raise ConfigError("links.json must hold one JSON object")
    out = {}
    for key in PLAIN_KEYS:
        if key not in data:
            raise ConfigError(f"missing key {key!r} (use \"\" for no address)")
    for key, value in data.items():
        if key.startswith("_"):
            continue
        if key in PLAIN_KEYS:
            out[key] = check_address(value, key)
        elif isinstance(value, dict):
            area = {}
            for field in AREA_FIELDS:
                area[field] = check_address(value.get(field, ""), f"{key}.{field}")
            unknown = sorted(set(value) - set(AREA_FIELDS))
            if unknown:
                raise ConfigError(f"{key}: unknown fields {', '.join(unknown)}")
            out[key] = area
        else:
            raise ConfigError(f"{key}: expected an address or a link area object")
    return out


def digest(paths):
    h = hashlib.sha256()
    for p in paths:
        with open(p, "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--src", required=True, help="repository root")
    ap.add_argument("--out", required=True, help="content directory")
    ap.add_argument("--force", action="store_true", help="write even when nothing changed")
    args = ap.parse_args()
    src, out = os.path.abspath(args.src), os.path.abspath(args.out)
    source = os.path.join(src, "assets", "config", "links.json")
    target = os.path.join(out, "Data", "links.json")
    stamp = os.path.join(out, ".stamps", STAMP_NAME)

    ads_source = os.path.join(src, "assets", "config", "ads_standin.json")
    ads_target = os.path.join(out, "Data", "ads_standin.json")
    dig = digest([p for p in (source, ads_source) if os.path.exists(p)] + [os.path.abspath(__file__)])
    try:
        with open(stamp, encoding="utf-8") as f:
            unchanged = f.read().strip() == dig
    except OSError:
        unchanged = False
    if unchanged and not args.force and os.path.exists(target) and os.path.exists(ads_target):
        print("config: up to date")
        return 0

    try:
        with open(source, encoding="utf-8") as f:
            data = json.load(f)
        links = check_links(data)
    except (OSError, ValueError, ConfigError) as e:
        print(f"config: {source}: {e}", file=sys.stderr)
        return 1

    # The stand-in ads SDK's behaviour: delays, failure rate (numbers only, checked here).
    try:
        ads = {}
        if os.path.exists(ads_source):  # without the file the stand-in keeps its defaults
            with open(ads_source, encoding="utf-8") as f:
                ads = json.load(f)
        if not isinstance(ads, dict):
            raise ConfigError("must hold one JSON object")
        ads = {k: v for k, v in ads.items() if not k.startswith("_")}
        for k, v in ads.items():
            if k == "neverComplete":
                if not isinstance(v, bool):
                    raise ConfigError("neverComplete is true or false")
            elif k in ("initDelay", "loadDelay", "failureRate", "closeButtonDelay", "seed"):
                if isinstance(v, bool) or not isinstance(v, (int, float)) or v < 0:
                    raise ConfigError(f"{k} must be a number of at least 0")
            else:
                raise ConfigError(f"unknown setting {k!r}")
        if ads.get("failureRate", 0) > 1:
            raise ConfigError("failureRate is a share between 0 and 1")
    except (OSError, ValueError, ConfigError) as e:
        print(f"config: {ads_source}: {e}", file=sys.stderr)
        return 1

    os.makedirs(os.path.dirname(target), exist_ok=True)
    write_if_changed(ads_target, (json.dumps(ads, indent=1, sort_keys=True) + "\n").encode("utf-8"))
    os.makedirs(os.path.dirname(stamp), exist_ok=True)
    write_if_changed(target, (json.dumps(links, indent=1, sort_keys=True, ensure_ascii=False) + "\n").encode("utf-8"))
    with open(stamp + ".tmp", "w", encoding="utf-8") as f:
        f.write(dig + "\n")
    os.replace(stamp + ".tmp", stamp)
    print(f"config: {len(links)} settings written to {os.path.relpath(target, out)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
