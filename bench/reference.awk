# reference.awk: the listing-to-bulletin conversion written plainly in awk,
# kept to check vorlant's bulletins against and to time it beside.
#
#   LC_ALL=C mawk -f bench/reference.awk LISTING > BULLETIN
#
# Bytes are taken as they are (hence LC_ALL=C). It expects what the benchmark
# generates: CR LF after every line, no NUL or Ctrl-Z bytes. A listing that
# ends before its closing block is complete gives the lines copied so far.

BEGIN {
  RS = "\r\n"
  ORS = "\r\n"
  previous = ""
  second_previous = ""
  third_previous = ""
  copied = -1  # lines copied after the "*" line; -1 before the closing block
}

copied >= 0 {
  print "@X0B" $0
  if (++copied == 4) exit
  next
}

{
  line = $0
  first = substr(line, 1, 1)
  if (line == "") {
    print ""
  } else if (first == "=" || first == "-") {
    print "@X0A" line
  } else if (first == "*") {
    print "@X0B" line
    copied = 0
    next
  } else if (is_text_line()) {
    print "@X0E" line
  } else {
    notes = substr(line, 66)
    sub(/ +$/, "", notes)
    print "@X0F" substr(line, 1, 34) "@X0B" substr(line, 35, 5) "@X09" substr(line, 40, 14) \
          "@X0E" substr(line, 54, 7) "@X0D" substr(line, 61, 5) "@X0C" notes
  }
  third_previous = second_previous
  second_previous = previous
  previous = line
}

# A line that is neither empty, a rule nor a "*" line is shown whole, rather
# than cut into columns, when the line before it says so.
function is_text_line(  before) {
  before = substr(previous, 1, 1)
  if (before == "=") return 1
  if (previous == "") return substr(third_previous, 1, 1) != "="
  return before == "\t"
}
