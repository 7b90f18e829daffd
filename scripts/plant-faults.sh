#!/bin/sh
# Plants faults into a scratch copy of Orvex one at a time and reports which no test catches;
# see scripts/plant-faults.py --help.
exec python3 "$(dirname "$0")/plant-faults.py" "$@"
