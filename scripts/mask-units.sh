#!/usr/bin/env bash
# Masks what differs from run to run in the units under the given folders, in place, so that two
# runs' units can be compared byte for byte: the interface GUIDs (['{GUID}']) and the generation time
# in the banner (//  生成时间：TIME). The CR of each line is kept.
#   bash scripts/mask-units.sh DIR...
set -euo pipefail
find "$@" -type f -exec env LC_ALL=C sed -i -E \
  -e "s/^( *)\['\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\}'\]/\1['{GUID}']/" \
  -e 's|^//  生成时间：[^\r]*|//  生成时间：TIME|' {} +
