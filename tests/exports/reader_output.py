"""What the export readers print: the file as JSON on standard output, or why
it was refused on standard error with status 1."""
import json
import sys


def print_or_refuse(path, read, refusals):
    try:
        result = read()
    except refusals as error:
        print(f"{path}: {error!r}", file=sys.stderr)
        return 1
    json.dump(result, sys.stdout, indent=1)
    print()
    return 0
