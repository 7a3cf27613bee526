-- The send journal, a table of the station's own: one row per transfer file and send run, with
-- the moments that make a run's state knowable after a crash or a lost answer. Times are
-- yyyymmddhhnnss of the station's clock; a moment not reached is NULL. The history tables keep
-- their meanings, since outside modules read them.
--
--   request_sent_at      sent_at of the file's send request
--   request_answered_at  the VAN host accepted the send request
--   last_block_sent_at   written before the last data block leaves: from here until booked_at
--                        the file is in doubt (the host may hold it whole)
--   booked_at            the last block was answered (or the clerk booked it) and the file booked,
--                        in the same transaction as its detail, history and summary rows
--   end_answered_at      the individual end was answered
--   clerk_choice         "resend" or "booked": how the clerk settled a file in doubt

CREATE TABLE IF NOT EXISTS send_journal (
  run_id TEXT NOT NULL,
  run_started_at TEXT NOT NULL,
  trade_dt TEXT NOT NULL,
  trade_gubun TEXT NOT NULL,
  gikwan_code TEXT NOT NULL,
  record_count INTEGER,
  request_sent_at TEXT,
  request_answered_at TEXT,
  last_block_sent_at TEXT,
  booked_at TEXT,
  end_answered_at TEXT,
  clerk_choice TEXT,
  clerk_choice_at TEXT
);

CREATE INDEX IF NOT EXISTS send_journal_file ON send_journal (trade_dt, trade_gubun, gikwan_code);
CREATE INDEX IF NOT EXISTS send_journal_run ON send_journal (run_id);
