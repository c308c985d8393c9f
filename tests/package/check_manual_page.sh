#!/usr/bin/env bash
# Formats a manual page with every warning of groff on and fails on any message: what
# `man --warnings` would print and lintian reports as an error in the page.
# Usage: check_manual_page.sh PAGE
set -euo pipefail
page=$1
messages=$(groff -ww -man -z "$page" 2>&1)
if [ -n "$messages" ]; then
  echo "groff warns about $page:"
  echo "$messages"
  exit 1
fi
echo "$page formats without a warning"
