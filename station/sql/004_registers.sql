-- The branch's registers, kept by its clerks: the institutions it serves and their saved account
-- groups. Old-data deletion never touches them.
--
-- institution: one row per institution code (in the station's transfer file layout). side is
-- "1" deposit or "2" withdrawal; closed_dt (yyyymmdd) marks one closed instead of deleted, since
-- its transfers stay in the history tables under its code.
CREATE TABLE IF NOT EXISTS institution (
  gikwan_code TEXT NOT NULL PRIMARY KEY,
  gikwan_name TEXT NOT NULL,
  side TEXT NOT NULL,
  trade_code TEXT NOT NULL,
  contact TEXT,
  memo TEXT,
  closed_dt TEXT
);

-- A saved group of accounts of one institution, named uniquely within it.
CREATE TABLE IF NOT EXISTS account_group (
  gikwan_code TEXT NOT NULL,
  group_name TEXT NOT NULL,
  side TEXT NOT NULL,
  memo TEXT,
  PRIMARY KEY (gikwan_code, group_name)
);

-- The group's accounts in the clerk's order; amount is the usual one as digits, or empty when it
-- is given each time.
CREATE TABLE IF NOT EXISTS account_group_member (
  gikwan_code TEXT NOT NULL,
  group_name TEXT NOT NULL,
  line_no INTEGER NOT NULL,
  account TEXT NOT NULL,
  amount TEXT,
  memo TEXT,
  PRIMARY KEY (gikwan_code, group_name, line_no)
);

CREATE INDEX IF NOT EXISTS account_group_member_account ON account_group_member (gikwan_code, group_name, account);
