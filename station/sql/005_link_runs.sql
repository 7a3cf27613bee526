-- What the link program did: one row per exchange a clerk or an unattended run starts (a send run,
-- a list, a receive run with its import), so the head office sees which stations failed without
-- reading each machine's journal. The row is written when the exchange starts and completed when
-- it ends; a row without ended_at is one whose program stopped (killed, crashed) before its end,
-- or one still under way. Times are yyyymmddhhnnss of the station's clock.
--
--   kind            send, list, receive
--   mode            window (a clerk's click) or unattended (vanlink --send/--receive)
--   outcome         done, nothing_to_do, refused, no_answer, dropped, local_fault, in_doubt
--   ended_in        the step that decided it: connection, key, opening, send, list, receive, import
--   host_code       the host's reply code where it refused
--   cause, detail   a local fault's part of the station (settings, cipher_library,
--                   public_key_missing, database, disk) and what it is about
--   files_* records_*   booked with the bookings, in their transactions
--   program, program_version   the link program's file name and its version

CREATE TABLE IF NOT EXISTS link_runs (
  run_id TEXT NOT NULL PRIMARY KEY,
  kind TEXT NOT NULL,
  mode TEXT NOT NULL,
  started_at TEXT NOT NULL,
  ended_at TEXT,
  outcome TEXT,
  ended_in TEXT,
  host_code TEXT,
  cause TEXT,
  detail TEXT,
  files_sent INTEGER NOT NULL DEFAULT 0,
  records_sent INTEGER NOT NULL DEFAULT 0,
  files_received INTEGER NOT NULL DEFAULT 0,
  records_received INTEGER NOT NULL DEFAULT 0,
  program TEXT NOT NULL,
  program_version TEXT NOT NULL
);

CREATE INDEX IF NOT EXISTS link_runs_started ON link_runs (started_at);
CREATE INDEX IF NOT EXISTS link_runs_outcome ON link_runs (outcome, started_at);
